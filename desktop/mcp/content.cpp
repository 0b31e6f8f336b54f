// The tools of ideas, idea groups, idea comments and content tags. Their operations are not in this build
// yet, so each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool content_tools_rows[] = {
    planned("list_ideas"),
    planned("get_idea"),
    planned("add_idea"),
    planned("update_idea"),
    planned("edit_idea"),
    planned("move_idea"),
    planned("remove_idea"),
    planned("list_idea_comments"),
    planned("comment_on_idea"),
    planned("update_idea_comment"),
    planned("remove_idea_comment"),
    planned("list_idea_groups"),
    planned("add_idea_group"),
    planned("rename_idea_group"),
    planned("reorder_idea_groups"),
    planned("remove_idea_group"),
    planned("list_content_tags"),
    planned("add_content_tag"),
    planned("rename_content_tag"),
    planned("remove_content_tag"),
};
// clang-format on
const ToolTable content_tools{content_tools_rows};

}  // namespace plovern_lib::mcp
