// The tools of LinkedIn visits. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool visit_tools_rows[] = {
    planned("record_visits"),
    planned("count_visits"),
    planned("count_member_visits"),
    planned("set_linkedin_plan"),
};
// clang-format on
const ToolTable visit_tools{visit_tools_rows};

}  // namespace plovern_lib::mcp
