// The tools of issues, issue comments and issue labels. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool issues_tools_rows[] = {
    planned("list_issues"),
    planned("get_issue"),
    planned("add_issue"),
    planned("update_issue"),
    planned("edit_issue"),
    planned("remove_issue"),
    planned("list_issue_comments"),
    planned("comment_on_issue"),
    planned("update_issue_comment"),
    planned("remove_issue_comment"),
    planned("list_issue_labels"),
    planned("add_issue_label"),
    planned("rename_issue_label"),
    planned("remove_issue_label"),
};
// clang-format on
const ToolTable issues_tools{issues_tools_rows};

}  // namespace plovern_lib::mcp
