#pragma once

// The monitor's runs as the window and the tools read them: a page of runs,
// one run with its report, a page of one run's checks.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/runs.h"
#include "desktop/models/scrapes.h"
#include "desktop/monitor/report.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;

namespace state {

struct RunDetails {
  models::runs::Run run;
  report::Report report;
  std::uint32_t checks = 0;
  bool operator==(const RunDetails&) const = default;
};

// The page size the window reads the run list and a run's checks with.
inline constexpr std::uint32_t window_runs_limit = 20;
inline constexpr std::uint32_t checks_page_limit = 100;

// Every check of a run, page after page in the server's order; a cursor seen
// before in the same walk ends it with "the server answered the same page
// twice".
Result<std::vector<models::scrapes::Scrape>> fetch_all_run_checks(const cloud::OrgSession& session,
                                                                  const std::string& run_id,
                                                                  std::stop_token stop = {});

Result<models::runs::RunPage> runs(AppState& state, std::optional<std::string> from, std::uint32_t limit,
                                   std::stop_token stop = {});
Result<models::scrapes::ScrapePage> run_checks(AppState& state, std::string run_id,
                                               std::optional<std::string> from, std::uint32_t limit,
                                               std::stop_token stop = {});
// None when the server does not know the run.
Result<std::optional<RunDetails>> run_details(AppState& state, std::string run_id, std::stop_token stop = {});

// Starts a run now, outside the schedule, as a task of its own, and answers
// once it started; the refusals are the monitor's sentences.
Result<void> run_now(AppState& state, std::stop_token stop = {});
// Ends a run on the server, meant for one stuck running, and answers it as it
// ended. A run under way in this application goes on: only the server's
// record changes.
Result<models::runs::Run> end_run(AppState& state, std::string run_id, std::stop_token stop = {});

// The window's commands: the run list 20 at a time, the checks 100 at a time.
Result<models::runs::RunPage> window_runs(AppState& state, std::optional<std::string> from,
                                          std::stop_token stop = {});
Result<models::scrapes::ScrapePage> window_run_checks(AppState& state, std::string run_id,
                                                      std::optional<std::string> from,
                                                      std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::RunDetails> = [] {
  using T = plovern_lib::state::RunDetails;
  return record<T>(
      "plovern_lib::state::RunDetails", json::open,
      "A run with its report (src/report: how far its budget went, by tier, and what it found)\nand how many "
      "scrapes it made, listed by run_checks: per lead and source, what was found and\nhow much was new, or "
      "why it failed.",
      field("run", &T::run, json::required), field("report", &T::report, json::required),
      field("checks", &T::checks, json::required,
            "How many scrapes it made, each listed by run_checks a page at a time."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::RunDetails);
}  // namespace plovern_core::json
