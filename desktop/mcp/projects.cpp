// The tools of projects. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool projects_tools_rows[] = {
    planned("list_projects"),
    planned("get_project"),
    planned("add_project"),
    planned("update_project"),
    planned("edit_project"),
    planned("remove_project"),
};
// clang-format on
const ToolTable projects_tools{projects_tools_rows};

}  // namespace plovern_lib::mcp
