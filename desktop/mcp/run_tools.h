#pragma once

// The run tools that start and end a run: their argument record, texts and
// the adapters that word their answers.

#include <expected>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/mcp/answers.h"
#include "desktop/models/runs.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::mcp {

// Names one run.
struct RunArgs {
  std::string runId;
  bool operator==(const RunArgs&) const = default;
};

inline constexpr std::string_view run_started_message = "The run started. get_status shows its progress.";

// clang-format off
inline constexpr std::string_view run_now_description = R"--(Starts a run now, outside the schedule, and returns at once; follow it with get_status. Billed to the user's Apify account, so only when the user asks. Fails when no Apify token is saved, no lead is monitored, or a run is already going.)--";
inline constexpr std::string_view end_run_description = R"--(Ends a run now, wherever it runs, and returns it as it ended: for one stuck `running` (get_status: its `heardAt` minutes ago, its computer asleep or quit), which keeps the org from starting another. Its checks so far stay; those under way fail. Only when the user asks. Refused for another member's run unless the user is an admin, or for one ended already.)--";
// clang-format on

std::expected<Done, std::string> run_now(AppState& state, std::stop_token stop = {});
std::expected<models::runs::Run, std::string> end_run(AppState& state, const RunArgs& args,
                                                     std::stop_token stop = {});

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::RunArgs> = [] {
  using T = plovern_lib::mcp::RunArgs;
  return record<T>("plovern_lib::mcp::RunArgs", json::closed, "",
                   field("runId", &T::runId, json::required, "The run's id, from get_status."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RunArgs);
}  // namespace plovern_core::json
