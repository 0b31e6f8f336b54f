#pragma once

// How an MCP client starts this application's server: the executable with
// "--mcp". Claude Desktop's configuration and Claude Code's both name it.

#include <expected>
#include <string>

#include "json/json.h"

namespace plovern_lib {

// {"command": this executable, "args": ["--mcp"]}.
std::expected<plovern_core::json::Json, std::string> build_mcp_server_entry();

}  // namespace plovern_lib
