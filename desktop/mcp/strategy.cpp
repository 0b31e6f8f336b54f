// The tools of the organisation's and the member's strategies. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool strategy_tools_rows[] = {
    planned("get_org_strategy"),
    planned("get_org_strategy_draft"),
    planned("update_org_strategy_draft"),
    planned("set_org_strategy_item"),
    planned("remove_org_strategy_item"),
    planned("discard_org_strategy_draft"),
    planned("publish_org_strategy"),
    planned("get_org_strategy_versions"),
    planned("delete_org_strategy_version"),
    planned("get_member_strategy"),
    planned("get_member_strategy_draft"),
    planned("update_member_strategy_draft"),
    planned("set_member_strategy_item"),
    planned("remove_member_strategy_item"),
    planned("discard_member_strategy_draft"),
    planned("publish_member_strategy"),
    planned("get_member_strategy_versions"),
    planned("delete_member_strategy_version"),
    planned("get_brief"),
    planned("check_text"),
};
// clang-format on
const ToolTable strategy_tools{strategy_tools_rows};

}  // namespace plovern_lib::mcp
