// The settings tools: each setting changed on its own, the Apify token and the
// Publora key saved, the LinkedIn identity Publora posts as, and the start at
// log-in. Their operations are not in this build yet, so each row is a
// placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool settings_tools_rows[] = {
    planned("set_apify_token"),
    planned("set_publora_key"),
    planned("list_publora_connections"),
    planned("set_publora_platform"),
    planned("set_launch_at_login"),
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
};
// clang-format on
const ToolTable settings_tools{settings_tools_rows};

}  // namespace plovern_lib::mcp
