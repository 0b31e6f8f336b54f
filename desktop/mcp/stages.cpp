// The tools of lead stages, marks, connections and the stage rule. Their operations are not in this build
// yet, so each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool stage_tools_rows[] = {
    planned("get_lead_stage"),
    planned("record_connections"),
    planned("set_lead_marks"),
    planned("clear_lead_marks"),
    planned("list_leads_to_connect"),
    planned("get_stage_rule"),
    planned("preview_stage_rule"),
    planned("set_stage_rule"),
};
// clang-format on
const ToolTable stage_tools{stage_tools_rows};

}  // namespace plovern_lib::mcp
