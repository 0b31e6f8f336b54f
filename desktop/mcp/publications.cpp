// The tools of publications. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool publication_tools_rows[] = {
    planned("list_publications"),
    planned("get_publication"),
    planned("draft_publication"),
    planned("update_publication"),
    planned("edit_publication"),
    planned("add_publication_medium"),
    planned("remove_publication_medium"),
    planned("check_publication"),
    planned("schedule_publication"),
    planned("publish_now"),
    planned("unschedule_publication"),
    planned("get_publication_metrics"),
    planned("get_content_insights"),
    planned("get_channel_stats"),
    planned("delete_publication"),
};
// clang-format on
const ToolTable publication_tools{publication_tools_rows};

}  // namespace plovern_lib::mcp
