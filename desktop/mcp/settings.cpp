// The settings tools: each setting changed on its own, the Apify token and the
// Publora key saved, and the LinkedIn identity Publora posts as.
#include "desktop/mcp/settings.h"

#include <functional>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/application.h"
#include "desktop/state/settings.h"
#include "json/record.h"

namespace plovern_core::json {
// Each argument record named here backs at least one row of the table at the end, and
// LinkedinConnections is the one answer record among them. CommentsArgs serves six switches:
// set_collect_comments, set_auto_react, set_auto_repost, set_scheduling, set_auto_run and
// set_advanced. A change to its enabled field therefore reaches all six tools.
PLOVERN_JSON_CODEC(plovern_lib::mcp::DailyLimitArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PostsPerLeadArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RunBudgetArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ModelArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::EffortArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::LaunchArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::CommentsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::DefaultOwnerArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::MockArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::TokenArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PubloraKeyArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::PlatformArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::LinkedinConnections);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

// The answer sentences are named constants at namespace scope because save and setting take them
// by reference as a template argument, where a string literal isn't allowed. This one is the
// default, so a row names a sentence only when it needs another.
constexpr std::string_view saved = "Saved.";
constexpr std::string_view key_saved =
    "Saved. Choose the LinkedIn account to comment as with set_publora_platform.";
constexpr std::string_view platform_saved =
    "Saved. Queued comments are published as this account from now on.";

// The setter with the record's one field, then the tool's sentence.
template <auto Member, auto Setter, const std::string_view& Message = saved, class A = void>
Result<Done> save(AppState& state, const A& args, std::stop_token stop) {
  // Member and Setter are fixed at compile time, so a row that pairs a field with a setter that
  // can't take its type doesn't build. The stop token is moved because nothing after this call
  // uses it.
  auto done = Setter(state, args.*Member, std::move(stop));
  // The setter's own error goes out unchanged, so its wording is what the caller of the tool gets.
  if (!done) return std::unexpected(std::move(done.error()));
  // Reached only when the setter succeeded. Any value it returned is dropped, and the explicit
  // std::string is needed because a string_view doesn't convert to one implicitly.
  return Done{std::string(Message)};
}

// A row of a tool that changes one setting and answers Done.
template <class A, auto Member, auto Setter, const std::string_view& Message = saved>
constexpr Tool setting(std::string_view name, std::string_view description) {
  // All four arguments of save are spelled out so that its address names a single function, which
  // can then be a template argument of tool. For set_apify_token this is save<&TokenArgs::token,
  // &state::set_apify_token, saved, TokenArgs>: a call whose token is "abc" becomes
  // state::set_apify_token(state, "abc", stop) and answers "Saved."
  return tool<A, Done, &save<Member, Setter, Message, A>>(name, description);
}

// Stands outside the setting helper because it takes no argument record and answers with data
// instead of Done. Its row uses the form of tool that names only the answer type.
Result<LinkedinConnections> list_publora_connections(AppState& state, std::stop_token stop) {
  auto connections = state::publora_connections(state, std::move(stop));
  if (!connections) return std::unexpected(std::move(connections.error()));
  // The connections are moved into the record, so the local result must not be read after this
  // line.
  return LinkedinConnections{std::move(*connections)};
}

}  // namespace

// clang-format off
const Tool settings_tools_rows[] = {
    setting<TokenArgs, &TokenArgs::token, &state::set_apify_token>("set_apify_token", texts::set_apify_token),
    setting<PubloraKeyArgs, &PubloraKeyArgs::key, &state::set_publora_key, key_saved>("set_publora_key", texts::set_publora_key),
    tool<LinkedinConnections, &list_publora_connections>("list_publora_connections", texts::list_publora_connections),
    setting<PlatformArgs, &PlatformArgs::platform_id, &state::set_publora_platform, platform_saved>("set_publora_platform", texts::set_publora_platform),
    setting<LaunchArgs, &LaunchArgs::enabled, &state::set_launch_at_login>("set_launch_at_login", texts::set_launch_at_login),
    setting<CommentsArgs, &CommentsArgs::enabled, &state::set_collect_comments>("set_collect_comments", texts::set_collect_comments),
    setting<MockArgs, &MockArgs::enabled, &state::set_mock_publora>("set_mock_publora", texts::set_mock_publora),
    setting<DefaultOwnerArgs, &DefaultOwnerArgs::owner, &state::set_default_owner>("set_default_owner", texts::set_default_owner),
    setting<CommentsArgs, &CommentsArgs::enabled, &state::set_auto_react>("set_auto_react", texts::set_auto_react),
    setting<CommentsArgs, &CommentsArgs::enabled, &state::set_auto_repost>("set_auto_repost", texts::set_auto_repost),
    setting<ModelArgs, &ModelArgs::model, &state::set_model>("set_model", texts::set_model),
    setting<EffortArgs, &EffortArgs::effort, &state::set_effort>("set_effort", texts::set_effort),
    setting<CommentsArgs, &CommentsArgs::enabled, &state::set_scheduling>("set_scheduling", texts::set_scheduling),
    setting<CommentsArgs, &CommentsArgs::enabled, &state::set_auto_run>("set_auto_run", texts::set_auto_run),
    setting<CommentsArgs, &CommentsArgs::enabled, &state::set_advanced>("set_advanced", texts::set_advanced),
    setting<RunBudgetArgs, &RunBudgetArgs::cents, &state::set_run_budget>("set_run_budget", texts::set_run_budget),
    setting<PostsPerLeadArgs, &PostsPerLeadArgs::posts, &state::set_posts_per_lead>("set_posts_per_lead", texts::set_posts_per_lead),
    setting<DailyLimitArgs, &DailyLimitArgs::limit, &state::set_daily_limit>("set_daily_limit", texts::set_daily_limit),
};
// clang-format on
const ToolTable settings_tools{settings_tools_rows};

}  // namespace plovern_lib::mcp
