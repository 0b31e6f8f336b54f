#include "desktop/mcp/run_tools.h"

#include "desktop/state/runs.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::RunArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

std::expected<Done, std::string> run_now(AppState& state) {
  auto started = state::run_now(state);
  if (!started) return std::unexpected(std::move(started.error()));
  return Done{std::string(run_started_message)};
}

std::expected<models::runs::Run, std::string> end_run(AppState& state, const RunArgs& args) {
  return state::end_run(state, args.runId);
}

}  // namespace plovern_lib::mcp
