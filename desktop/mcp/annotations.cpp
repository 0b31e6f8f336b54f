// The tools of annotations on pull requests. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool annotations_tools_rows[] = {
    planned("list_pull_request_annotations"),
    planned("annotate_pull_request"),
    planned("edit_annotation"),
    planned("resolve_annotation"),
    planned("remove_annotation"),
    planned("reply_to_annotation"),
    planned("edit_annotation_reply"),
    planned("remove_annotation_reply"),
};
// clang-format on
const ToolTable annotations_tools{annotations_tools_rows};

}  // namespace plovern_lib::mcp
