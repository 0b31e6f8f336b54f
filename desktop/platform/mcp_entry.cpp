/*
 * Builds the JSON entry with which an MCP client launches this very executable; when
 * executable_path fails, its error is passed on behind a prefix and no entry is built.
 */
#include "desktop/platform/mcp_entry.h"

#include <fmt/format.h>

#include "desktop/platform/paths.h"
#include "desktop/result.h"

namespace plovern_lib {

Result<plovern_core::json::Json> build_mcp_server_entry() {
  auto exe = platform::executable_path();
  if (!exe) return std::unexpected(fmt::format("could not find the app's executable: {}", exe.error()));
  plovern_core::json::Json entry = plovern_core::json::Json::object();
  entry["command"] = exe->string();
  entry["args"] = plovern_core::json::Json::array({"--mcp"});
  return entry;
}

}  // namespace plovern_lib
