// The run tools: the monitor's runs and their checks, starting one now and
// ending one.
#include "desktop/mcp/run_tools.h"

#include "desktop/mcp/fitting.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/result.h"
#include "desktop/state/runs.h"
#include "json/record.h"

namespace plovern_core::json {
// Pairs with the PLOVERN_JSON_CODEC_DECLARE line in run_tools.h. A new argument record needs both,
// and the rows below rely on them to read its arguments.
PLOVERN_JSON_CODEC(plovern_lib::mcp::RunArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RunChecksArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

// The value of a successful start is dropped: the caller gets a fixed message, not the run. A
// failure keeps the error of state::run_now, which rows::answer turns into an error result.
Result<Done> run_now(AppState& state, std::stop_token stop) {
  auto started = state::run_now(state, std::move(stop));
  if (!started) return std::unexpected(std::move(started.error()));
  return Done{std::string(run_started_message)};
}

Result<models::runs::Run> end_run(AppState& state, const RunArgs& args,
                                                      std::stop_token stop) {
  return state::end_run(state, args.runId, std::move(stop));
}

namespace {

Result<models::runs::RunPage> list_runs(AppState& state, const CursorArgs& args, std::stop_token stop) {
  auto page = state::runs(state, args.cursor, page_limit(args.limit), std::move(stop));
  // The page is touched only when the read succeeded; a failed one goes back as it is, error
  // included. Both the records and `next` are handed over, with the run's id as the key of each
  // record.
  if (page) fit_records(page->runs, page->next, [](const models::runs::Run& run) { return run.id; });
  return page;
}

// There are two ways to fail: the read itself, whose error is passed on, and a read that worked
// but found nothing, which is turned into an error naming the id. An empty answer therefore never
// reaches the caller as a success.
Result<state::RunDetails> get_run(AppState& state, const RunArgs& args, std::stop_token stop) {
  auto details = state::run_details(state, args.runId, std::move(stop));
  if (!details) return std::unexpected(std::move(details.error()));
  if (!*details) return std::unexpected("no run with id " + args.runId);
  // The first star opens the Result, the second the value inside it; both were checked above.
  return std::move(**details);
}

Result<models::scrapes::ScrapePage> list_run_checks(AppState& state, const RunChecksArgs& args,
                                                    std::stop_token stop) {
  // The caller's limit goes through page_limit first, as in list_runs, so both lists treat a given
  // or absent limit alike.
  auto page = state::run_checks(state, args.runId, args.cursor, page_limit(args.limit), std::move(stop));
  if (page)
    fit_records(page->scrapes, page->next, [](const models::scrapes::Scrape& check) { return check.id; });
  return page;
}

}  // namespace

// clang-format off
const Tool run_tools_rows[] = {
    tool<CursorArgs, models::runs::RunPage, &list_runs>("list_runs", list_runs_description),
    tool<RunArgs, state::RunDetails, &get_run>("get_run", get_run_description),
    tool<RunChecksArgs, models::scrapes::ScrapePage, &list_run_checks>("list_run_checks", list_run_checks_description),
    tool<Done, &run_now>("run_now", run_now_description),
    tool<RunArgs, models::runs::Run, &end_run>("end_run", end_run_description),
};
// clang-format on
const ToolTable run_tools{run_tools_rows};

}  // namespace plovern_lib::mcp
