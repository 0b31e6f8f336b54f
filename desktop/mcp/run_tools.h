/*
 * Ties the JSON arguments of the run tools to C++ records and holds the texts their callers read.
 * Each record has a description that maps JSON keys to members; rows::call_with reads the
 * arguments through it and runs the operation only if that worked. The .cpp pairs records, texts
 * and operations in its table. run_now and end_run are declared here so that other code can call
 * them too, while the reading operations stay private to the .cpp.
 */
#pragma once

// The run tools that start and end a run: their argument record, texts and
// the adapters that word their answers.

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/args.h"
#include "desktop/models/runs.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
// A forward declaration is enough, as AppState is only passed by reference here.
class AppState;
}

namespace plovern_lib::mcp {

// Names one run.
struct RunArgs {
  // Handed to the state layer as received: the adapters don't check its form.
  std::string runId;
  bool operator==(const RunArgs&) const = default;
};

// Names one run and which page of its checks to return.
struct RunChecksArgs {
  std::string runId;
  // Left out for the first page, then the `next` of the page before.
  std::optional<std::string> cursor;
  // Unset is not zero: the optional itself goes to page_limit, which can tell the two apart.
  std::optional<std::uint32_t> limit;
  bool operator==(const RunChecksArgs&) const = default;
};

// Points to get_status because the answer carries no run id or result.
inline constexpr std::string_view run_started_message = "The run started. get_status shows its progress.";

// clang-format off
inline constexpr std::string_view list_runs_description = R"--(Every run, the latest first: each with how it started (scheduled or manual), its status, when it started and finished, and how many leads it set out to check; get_run tells one in detail. A page at a time: pass a page's `next` as `cursor` for the next one; `next` is null after the last.)--";
// The names in backquotes and the tool names are plain text to the compiler. Renaming a JSON key
// or a tool means changing them here by hand.
inline constexpr std::string_view get_run_description = R"--(One run in detail: its status; its `report`: the leads it `planned` to check and `checked` before its budget ran out (`notReached`), by tier in the order it checks them (`tiers`: fresh, active, quiet, dormant, each planned and checked), what it `found`, `added` new and cost (`costUsd`), and the leads with something new (`news`); and how many `checks` it made, each listed by list_run_checks. A tier planned but not fully checked means the run budget is too low for it; see get_coverage and suggest set_run_budget.)--";
inline constexpr std::string_view list_run_checks_description = R"--(A run's checks (by its id from get_status), in the order they started: per lead and source (posts, comments), its tier, what the Apify actor found, how much of it was new and what it cost, or why it failed. A page at a time: pass a page's `next` as `cursor` for the next one; `next` is null after the last.)--";
inline constexpr std::string_view run_now_description = R"--(Starts a run now, outside the schedule, and returns at once; follow it with get_status. Billed to the user's Apify account, so only when the user asks. Fails when no Apify token is saved, no lead is monitored, or a run is already going.)--";
// The refusals told here are not checked in the adapter; it passes on whatever state::end_run
// answers.
inline constexpr std::string_view end_run_description = R"--(Ends a run now, wherever it runs, and returns it as it ended: for one stuck `running` (get_status: its `heardAt` minutes ago, its computer asleep or quit), which keeps the org from starting another. Its checks so far stay; those under way fail. Only when the user asks. Refused for another member's run unless the user is an admin, or for one ended already.)--";
// clang-format on

Result<Done> run_now(AppState& state, std::stop_token stop = {});
// The default token can never signal a stop, so a direct caller that omits it cannot cancel. Calls
// through the table always pass their own, since a function pointer carries no default arguments.
Result<models::runs::Run> end_run(AppState& state, const RunArgs& args,
                                                      std::stop_token stop = {});

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::RunArgs> = [] {
  using T = plovern_lib::mcp::RunArgs;
  // A call without arguments is read as an empty object, so the required runId is missing and the
  // call is refused before its operation runs.
  return record<T>("plovern_lib::mcp::RunArgs", json::closed, "",
                   field("runId", &T::runId, json::required, "The run's id, from get_status."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RunArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::RunChecksArgs> = [] {
  using T = plovern_lib::mcp::RunChecksArgs;
  // The optional keys match the std::optional members: a call with just a runId leaves both unset.
  return record<T>("plovern_lib::mcp::RunChecksArgs", json::closed, "",
                   field("runId", &T::runId, json::required, "The run's id, from get_status."),
                   field("cursor", &T::cursor, json::optional, plovern_lib::mcp::texts::cursor),
                   field("limit", &T::limit, json::optional, plovern_lib::mcp::texts::limit));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RunChecksArgs);
}  // namespace plovern_core::json
