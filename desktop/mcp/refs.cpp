// The tools of refs, what the organisation saved to learn from. Their operations are not in this build yet,
// so each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool ref_tools_rows[] = {
    planned("list_refs"),
    planned("get_ref"),
    planned("read_ref"),
    planned("add_refs"),
    planned("update_ref"),
    planned("set_ref_note"),
    planned("tag_ref"),
    planned("remove_ref"),
};
// clang-format on
const ToolTable ref_tools{ref_tools_rows};

}  // namespace plovern_lib::mcp
