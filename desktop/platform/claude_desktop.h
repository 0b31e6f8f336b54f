#pragma once

// The application's entry `plovern` in Claude Desktop's configuration
// (~/.config/Claude/claude_desktop_config.json): refreshed at every start
// when it is there and out of date, so that a moved executable keeps working.

#include <expected>
#include <filesystem>
#include <string>

#include "desktop/platform/mcp_entry.h"
#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib {

using plovern_core::json::Json;

Result<std::filesystem::path> claude_desktop_config_path();
// A missing file reads as an empty object.
Result<Json> read_claude_desktop_config();
Result<Json> add_claude_desktop_server(Json config, const Json& entry);
Result<void> write_claude_desktop_config(const Json& config);
// Rewrites the entry only when it is there and differs from `build_mcp_server_entry`.
Result<void> refresh_claude_desktop_entry();

// {"installed", "added", "current"}: Claude's folder is there, our entry is in
// the file, and it is the one this executable would write.
Result<Json> claude_desktop_status();
// Adds or replaces our entry, then answers the status.
Result<Json> add_to_claude_desktop();
// Takes our entry out (the last server moving into its place), then answers the status.
Result<Json> remove_from_claude_desktop();
// {"claudeDesktop": the configuration to paste by hand}.
Result<Json> mcp_connection();

}  // namespace plovern_lib
