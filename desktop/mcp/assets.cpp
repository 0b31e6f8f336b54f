// The tools of the organisation's asset library. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/asset_add.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool asset_tools_rows[] = {
    planned("list_assets"),
    planned("get_asset"),
    planned("get_asset_link"),
    planned("view_asset"),
    add_asset_tool(),
    planned("update_asset"),
    planned("remove_asset"),
    planned("download_asset"),
};
// clang-format on
const ToolTable asset_tools{asset_tools_rows};

}  // namespace plovern_lib::mcp
