/*
 * Reads and changes an organisation's runs on the server, and starts one through the local
 * monitor. The calls that reach the server first take a session from the cloud state and hand its
 * refusal back unsent, so a signed-out caller causes no traffic. Single pages pass through as the
 * server gave them, while run details join two reads into one answer with a report worked out
 * here. Errors travel as plain sentences in the result.
 */
#include "desktop/state/runs.h"

#include <algorithm>
#include <limits>

#include "desktop/cloud/walk_pages.h"
#include "desktop/monitor/pass.h"
#include "desktop/remote/collection.h"
#include "desktop/state/app_state.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::state::RunDetails);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace collection = remote::collection;
using models::runs::Run;
using models::scrapes::Scrape;

Result<std::vector<Scrape>> fetch_all_run_checks(const cloud::OrgSession& session, const std::string& run_id,
                                                 std::stop_token stop) {
  std::vector<Scrape> all;
  // The walker supplies the cursor, empty for the first page, and each page's scrapes are moved
  // onto the end of one list. If a later page fails, the scrapes gathered so far are dropped with
  // the error, so a caller never mistakes part of a run for the whole.
  auto walked = cloud::walk_pages(
      [&](const std::optional<std::string>& from) {
        return collection::fetch_scrapes_page(session, run_id, from, checks_page_limit, stop);
      },
      [&](auto& page) { std::ranges::move(page.scrapes, std::back_inserter(all)); });
  if (!walked) return std::unexpected(std::move(walked.error()));
  return all;
}

Result<models::runs::RunPage> runs(AppState& state, std::optional<std::string> from, std::uint32_t limit,
                                   std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return collection::fetch_runs_page(*session, from, limit, stop);
}

Result<models::scrapes::ScrapePage> run_checks(AppState& state, std::string run_id,
                                               std::optional<std::string> from, std::uint32_t limit,
                                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return collection::fetch_scrapes_page(*session, run_id, from, limit, stop);
}

Result<std::optional<RunDetails>> run_details(AppState& state, std::string run_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Neither read stops the other; the run's answer decides first.
  auto [run, checks] = tasks::wait_all([&] { return collection::fetch_run(*session, run_id, stop); },
                                       [&] { return fetch_all_run_checks(*session, run_id, stop); });
  // A read that succeeded but found no run is answered before the checks are looked at, because
  // their read may well have failed for the same unknown id. Moved below the checks' error, this
  // would turn "none" into a failure.
  if (run && !*run) return std::optional<RunDetails>{};
  if (!run) return std::unexpected(std::move(run.error()));
  if (!checks) return std::unexpected(std::move(checks.error()));
  RunDetails details;
  // The report reads the run, so it has to be summed before the run is moved into the details
  // below.
  details.report = report::sum_up_report(**run, *checks);
  // The count is capped at the largest 32-bit value instead of wrapping round to a small one.
  details.checks =
      std::uint32_t(std::min<std::size_t>(checks->size(), std::numeric_limits<std::uint32_t>::max()));
  details.run = std::move(**run);
  return std::optional<RunDetails>(std::move(details));
}

Result<void> run_now(AppState& state, std::stop_token stop) {
  auto started = monitor::start_run_by_hand(state.monitor, stop);
  if (!started) return std::unexpected(monitor::describe_run_error(started.error()));
  return {};
}

Result<Run> end_run(AppState& state, std::string run_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto ended = collection::finish_run(*session, run_id, stop);
  if (!ended) return std::unexpected(std::move(ended.error()));
  // A conflict arrives inside a successful result, so it is turned into an error here. Past this
  // line the listeners are told and the run is taken out of the variant, which would throw if it
  // still held the conflict.
  if (auto* refused = std::get_if<cloud::Conflict>(&*ended)) return std::unexpected(std::move(refused->text));
  state.notify_changed({Topic::runs});
  return std::get<Run>(std::move(*ended));
}

Result<models::runs::RunPage> window_runs(AppState& state, std::optional<std::string> from,
                                          std::stop_token stop) {
  return runs(state, std::move(from), window_runs_limit, stop);
}

Result<models::scrapes::ScrapePage> window_run_checks(AppState& state, std::string run_id,
                                                      std::optional<std::string> from, std::stop_token stop) {
  return run_checks(state, std::move(run_id), std::move(from), checks_page_limit, stop);
}

}  // namespace plovern_lib::state
