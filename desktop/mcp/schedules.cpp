// The tools of the schedules: paging through them, retrying and cancelling one.
#include "desktop/mcp/schedules.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/fitting.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/schedules.h"
#include "json/record.h"

namespace plovern_core::json {
// Defines the codec that the header only declares for this record; a record added there needs its
// line here as well.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ScheduleArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::SchedulesArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

Result<state::SchedulePage> list_schedules(AppState& state, const SchedulesArgs& args, std::stop_token stop) {
  // The optional limit goes through page_limit first, so the query never sees the raw argument.
  auto page = state::schedules(state, args.statuses, args.cursor, page_limit(args.limit), std::move(stop));
  // Only a page that was read is fitted: a failed result holds no schedules to reach through, and
  // its error is returned unchanged.
  if (page)
    fit_records(page->schedules, page->next,
                [](const state::ScheduleCard& card) { return card.schedule.id; });
  return page;
}

// The operation, then the tool's sentence.
template <Result<void> (*Op)(AppState&, std::string_view, std::stop_token), const std::string_view& Message>
Result<Done> act_on_one(AppState& state, const ScheduleArgs& args, std::stop_token stop) {
  auto acted = Op(state, args.schedule_id, std::move(stop));
  // The operation's Result<void> is not the Result<Done> returned here, so the error is moved
  // across into a new one.
  if (!acted) return std::unexpected(std::move(acted.error()));
  return Done{std::string(Message)};
}

// act_on_one takes its message by reference as a template argument, which needs a named object
// with static storage; a string literal written in the table would not compile.
constexpr std::string_view scheduled_again = "Scheduled again.";
constexpr std::string_view cancelled = "Cancelled.";

}  // namespace

// clang-format off
const Tool schedule_tools_rows[] = {
    tool<SchedulesArgs, state::SchedulePage, &list_schedules>("list_schedules", texts::list_schedules),
    tool<ScheduleArgs, Done, &act_on_one<&state::retry_schedule, scheduled_again>>("retry_schedule", texts::retry_schedule),
    tool<ScheduleArgs, Done, &act_on_one<&state::cancel_schedule, cancelled>>("cancel_schedule", texts::cancel_schedule),
};
// clang-format on
const ToolTable schedule_tools{schedule_tools_rows};

}  // namespace plovern_lib::mcp
