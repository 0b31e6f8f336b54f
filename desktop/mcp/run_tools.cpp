// The run tools: the monitor's runs and their checks, starting one now and
// ending one.
#include "desktop/mcp/run_tools.h"

#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/runs.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::mcp::RunArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

std::expected<Done, std::string> run_now(AppState& state, std::stop_token stop) {
  auto started = state::run_now(state, std::move(stop));
  if (!started) return std::unexpected(std::move(started.error()));
  return Done{std::string(run_started_message)};
}

std::expected<models::runs::Run, std::string> end_run(AppState& state, const RunArgs& args,
                                                     std::stop_token stop) {
  return state::end_run(state, args.runId, std::move(stop));
}

// clang-format off
const Tool run_tools_rows[] = {
    planned("list_runs"),
    planned("get_run"),
    planned("list_run_checks"),
    tool<Done, &run_now>("run_now", run_now_description),
    tool<RunArgs, models::runs::Run, &end_run>("end_run", end_run_description),
};
// clang-format on
const ToolTable run_tools{run_tools_rows};

}  // namespace plovern_lib::mcp
