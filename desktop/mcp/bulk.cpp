// The tools that act on many activities, schedules or proposals at once. Their
// operations are not in this build yet, so each row is a placeholder that keeps
// the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool bulk_tools_rows[] = {
    planned("schedule_activities"),
    planned("settle_activities"),
    planned("snooze_activities"),
    planned("archive_activities"),
    planned("cancel_schedules"),
    planned("cancel_proposals"),
    planned("retry_schedules"),
};
// clang-format on
const ToolTable bulk_tools{bulk_tools_rows};

}  // namespace plovern_lib::mcp
