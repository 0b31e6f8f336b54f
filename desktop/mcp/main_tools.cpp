// The main tools: the monitor and its runs, the account, leads, the feed,
// proposals, schedules, tags, knowledge, settings, updates, the log and the
// extension (the review's own are in review.cpp). Rows whose operations are
// not in this build yet are placeholders that keep the name listed.
#include "desktop/cloud/account.h"
#include "desktop/mcp/account.h"
#include "desktop/mcp/account_texts.h"
#include "desktop/mcp/log_tools.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/run_tools.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/account.h"
#include "desktop/state/me.h"
#include "desktop/state/org_people.h"
#include "desktop/state/status.h"

namespace plovern_lib::mcp {

namespace {

// The account operations take a stop token the tool rows do not pass.
Result<AccountView> get_account(AppState& state) {
  // Called without a stop token, so nothing the caller holds can cut this read short. The table
  // wraps this tool in runs_signed_out, unlike the other four adapters here.
  auto standing = state::account(state);
  // The error is moved into a new result because the two result types hold different values, so
  // standing cannot be returned as it is.
  if (!standing) return std::unexpected(std::move(standing.error()));
  return AccountView{std::move(*standing)};
}
// A default argument is not part of a function's type, so a pointer to the state function would
// still demand the stop token. This adapter has just the state and the change, the shape its row
// names, and returns the user or the error untouched.
Result<cloud::User> update_account(AppState& state, const cloud::AccountChange& change) {
  return state::update_account(state, change);
}
// The row needs one argument record to decode into, while the state function takes the bare path,
// so the record is unpacked here. Checks on the path are not made at this level; a failure below
// comes back as this call's error.
Result<cloud::User> set_picture(AppState& state, const PictureArgs& args) {
  return state::set_picture(state, args.path);
}
// The tool takes no arguments, so its row names only the answer type and this function. Adding an
// argument record means changing both the signature and the row.
Result<state::Status> get_status(AppState& state) {
  return state::status(state);
}
// The argument record is handed on whole, so a new field in OrgArgs reaches the state function
// without a change here. The return type must stay the MemberList named in the row, as the
// function is passed there as a template argument.
Result<MemberList> list_org_members(AppState& state, const OrgArgs& args) {
  return state::list_org_members(state, args);
}

}  // namespace

// clang-format off
const Tool main_tools_rows[] = {
    tool<state::Status, &get_status>("get_status", texts::get_status),
    runs_signed_out(tool<AccountView, &get_account>("get_account", texts::get_account)),
    tool<OrgArgs, MemberList, &list_org_members>("list_org_members", texts::list_org_members),
    tool<cloud::AccountChange, cloud::User, &update_account>("update_account", texts::update_account),
    tool<PictureArgs, cloud::User, &set_picture>("set_picture", texts::set_picture),
    planned("list_runs"),
    planned("list_leads"),
    planned("get_lead_profile"),
    planned("list_lead_activities"),
    planned("count_leads"),
    planned("find_lead"),
    planned("add_leads"),
    planned("list_blocklist"),
    planned("block_profiles"),
    planned("unblock_profile"),
    planned("remove_lead"),
    planned("remove_leads"),
    planned("archive_leads"),
    planned("unarchive_leads"),
    planned("list_archived_leads"),
    planned("assign_leads"),
    planned("get_run"),
    planned("list_run_checks"),
    tool<Done, &run_now>("run_now", run_now_description),
    tool<RunArgs, models::runs::Run, &end_run>("end_run", end_run_description),
    tool<UpdateCheck, &check_for_update>("check_for_update", check_for_update_description),
    tool<LogsArgs, Logged, &get_logs>("get_logs", get_logs_description),
    planned("install_update"),
    planned("set_apify_token"),
    planned("set_publora_key"),
    planned("list_publora_connections"),
    planned("set_publora_platform"),
    planned("get_knowledge"),
    planned("set_instructions"),
    planned("research_profile"),
    planned("add_knowledge_folder"),
    planned("remove_knowledge_folder"),
    planned("add_knowledge_file"),
    planned("remove_knowledge_file"),
    planned("add_link"),
    planned("refresh_link"),
    planned("remove_link"),
    planned("download_chrome_extension"),
    runs_signed_out(planned("check_extension")),
    planned("set_launch_at_login"),
    planned("get_usage"),
    planned("get_coverage"),
    planned("get_analytics"),
    planned("get_costs"),
    planned("set_collect_comments"),
    planned("set_mock_publora"),
    planned("set_default_owner"),
    planned("set_auto_react"),
    planned("set_auto_repost"),
    planned("set_model"),
    planned("set_effort"),
    planned("set_scheduling"),
    planned("set_auto_run"),
    planned("set_advanced"),
    planned("set_run_budget"),
    planned("set_posts_per_lead"),
    planned("set_daily_limit"),
    planned("record_profile_views"),
    planned("profile_viewers"),
    planned("list_profile_views"),
    planned("list_channels"),
    planned("set_channel_owner"),
    planned("schedule_activities"),
    planned("settle_activities"),
    planned("snooze_activities"),
    planned("archive_activities"),
    planned("cancel_schedules"),
    planned("cancel_proposals"),
    planned("retry_schedules"),
    planned("list_schedules"),
    planned("retry_schedule"),
    planned("cancel_schedule"),
};
// clang-format on
const ToolTable main_tools{main_tools_rows};

}  // namespace plovern_lib::mcp
