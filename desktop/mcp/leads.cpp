// The lead tools: the monitored leads, their profiles and activities, adding,
// assigning, archiving and removing them, and the blocklist. Their operations
// are not in this build yet, so each row is a placeholder that keeps the name
// listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool lead_tools_rows[] = {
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
};
// clang-format on
const ToolTable lead_tools{lead_tools_rows};

}  // namespace plovern_lib::mcp
