// The tools that act on many activities, schedules or proposals at once.
#include "desktop/mcp/bulk.h"

#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "json/record.h"

namespace plovern_core::json {
// These four lines match the four PLOVERN_JSON_CODEC_DECLARE lines of bulk.h; a new argument
// record needs its line in both places.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ActivitiesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ScheduleActivitiesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::SchedulesBulkArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ProposalsBulkArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using state::bulk::Bulk;
using state::bulk::Many;

// The selector of each tool's arguments, handed to its operation.
template <Result<Many> (*Op)(AppState&, const state::bulk::Activities&, std::stop_token)>
Result<Many> on_activities(AppState& state, const ActivitiesArgs& args, std::stop_token stop) {
  // Op is a template argument, so each operation yields its own plain function, whose address the
  // table below can pass to `tool` in turn.
  return Op(state, args.activities, std::move(stop));
}
// R is a parameter because cancelling answers a Many and retrying a Bulk. The table names it
// explicitly, as the type of Op depends on it.
template <class R, Result<R> (*Op)(AppState&, const state::bulk::Schedules&, std::stop_token)>
Result<R> on_schedules(AppState& state, const SchedulesBulkArgs& args, std::stop_token stop) {
  return Op(state, args.schedules, std::move(stop));
}
// Has the same name as the operation it forwards to, so the `state::` in the call is what keeps it
// from naming itself.
Result<Many> cancel_proposals(AppState& state, const ProposalsBulkArgs& args, std::stop_token stop) {
  return state::cancel_proposals(state, args.proposals, std::move(stop));
}
// `engage` goes on as an optional: empty means each activity gets its own suggestion, a choice
// left to the operation.
Result<Bulk> schedule_activities(AppState& state, const ScheduleActivitiesArgs& args, std::stop_token stop) {
  return state::schedule_activities(state, args.activities, args.engage, args.settle, std::move(stop));
}

}  // namespace

// clang-format off
const Tool bulk_tools_rows[] = {
    tool<ScheduleActivitiesArgs, Bulk, &schedule_activities>("schedule_activities", texts::schedule_activities),
    tool<ActivitiesArgs, Many, &on_activities<&state::settle_activities>>("settle_activities", texts::settle_activities),
    tool<ActivitiesArgs, Many, &on_activities<&state::snooze_activities>>("snooze_activities", texts::snooze_activities),
    tool<ActivitiesArgs, Many, &on_activities<&state::archive_activities>>("archive_activities", texts::archive_activities),
    tool<SchedulesBulkArgs, Many, &on_schedules<Many, &state::cancel_schedules>>("cancel_schedules", texts::cancel_schedules),
    tool<ProposalsBulkArgs, Many, &cancel_proposals>("cancel_proposals", texts::cancel_proposals),
    tool<SchedulesBulkArgs, Bulk, &on_schedules<Bulk, &state::retry_schedules>>("retry_schedules", texts::retry_schedules),
};
// clang-format on
const ToolTable bulk_tools{bulk_tools_rows};

}  // namespace plovern_lib::mcp
