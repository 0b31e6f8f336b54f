// The tools of the schedules: paging through them, retrying and cancelling one.
// Their operations are not in this build yet, so each row is a placeholder that
// keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool schedule_tools_rows[] = {
    planned("list_schedules"),
    planned("retry_schedule"),
    planned("cancel_schedule"),
};
// clang-format on
const ToolTable schedule_tools{schedule_tools_rows};

}  // namespace plovern_lib::mcp
