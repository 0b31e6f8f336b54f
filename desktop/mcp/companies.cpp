// The tools of the companies the organisation follows. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool company_tools_rows[] = {
    planned("list_companies"),
    planned("get_company"),
    planned("find_company"),
    planned("follow_company"),
    planned("look_up_company"),
    planned("get_company_item"),
    planned("assign_company"),
    planned("remove_company"),
    planned("list_company_leads"),
    planned("link_leads_to_company"),
    planned("unlink_leads_from_company"),
    planned("list_lead_companies"),
};
// clang-format on
const ToolTable company_tools{company_tools_rows};

}  // namespace plovern_lib::mcp
