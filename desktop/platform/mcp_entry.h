#pragma once

// How an MCP client starts this application's server: the executable with
// "--mcp". Claude Desktop's configuration and Claude Code's both name it.

#include <expected>
#include <string>

#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib {

// {"command": this executable, "args": ["--mcp"]}.
Result<plovern_core::json::Json> build_mcp_server_entry();

}  // namespace plovern_lib
