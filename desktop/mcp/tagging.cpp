// The tools of lead and company tags. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool tagging_tools_rows[] = {
    planned("list_subject_tags"),
    planned("add_subject_tag"),
    planned("update_subject_tag"),
    planned("remove_subject_tag"),
    planned("tag_leads"),
    planned("tag_companies"),
};
// clang-format on
const ToolTable tagging_tools{tagging_tools_rows};

}  // namespace plovern_lib::mcp
