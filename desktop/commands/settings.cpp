// One setting of the member or of the org at a time, the org's Apify token
// and Publora key, and the LinkedIn account the member's engagements go out
// as.

#include "desktop/state/settings.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command settings_rows[] = {
    command<&state::set_instructions>("set_instructions", "text"),
    command<&state::set_daily_limit>("set_daily_limit", "limit"),
    command<&state::set_model>("set_model", "model"),
    command<&state::set_effort>("set_effort", "effort"),
    command<&state::set_auto_react>("set_auto_react", "enabled"),
    command<&state::set_auto_repost>("set_auto_repost", "enabled"),
    command<&state::set_scheduling>("set_scheduling", "enabled"),
    command<&state::set_advanced>("set_advanced", "enabled"),
    command<&state::set_posts_per_lead>("set_posts_per_lead", "posts"),
    command<&state::set_run_budget>("set_run_budget", "cents"),
    command<&state::set_auto_run>("set_auto_run", "enabled"),
    command<&state::set_collect_comments>("set_collect_comments", "enabled"),
    command<&state::set_default_owner>("set_default_owner", "owner"),
    command<&state::set_mock_publora>("set_mock_publora", "enabled"),
    command<&state::set_apify_token>("set_apify_token", secret("token")),
    command<&state::set_publora_key>("set_publora_key", secret("key")),
    command<&state::publora_connections>("publora_connections"),
    command<&state::set_publora_platform>("set_publora_platform", "platformId"),
};
}  // namespace

Table settings_commands() {
  return settings_rows;
}

}  // namespace plovern_lib::commands
