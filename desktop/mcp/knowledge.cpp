// The knowledge tools: the user's instructions, the folders and files read where
// they are, and the web pages kept as text. Their operations are not in this
// build yet, so each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool knowledge_tools_rows[] = {
    planned("get_knowledge"),
    planned("set_instructions"),
    planned("add_knowledge_folder"),
    planned("remove_knowledge_folder"),
    planned("add_knowledge_file"),
    planned("remove_knowledge_file"),
    planned("add_link"),
    planned("refresh_link"),
    planned("remove_link"),
};
// clang-format on
const ToolTable knowledge_tools{knowledge_tools_rows};

}  // namespace plovern_lib::mcp
