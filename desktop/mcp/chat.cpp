// The tools of the agent's chats, for the extension's panel. Their operations are not in this build yet, so
// each row is a placeholder that keeps the name listed.
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"

namespace plovern_lib::mcp {

// clang-format off
const Tool chat_tools_rows[] = {
    planned("list_chats"),
    planned("start_chat"),
    planned("get_chat"),
    planned("get_chat_changes"),
    planned("get_message_image"),
    planned("open_message_file"),
    planned("send_message"),
    planned("search_references"),
    planned("delete_chat"),
};
// clang-format on
const ToolTable chat_tools{chat_tools_rows};

}  // namespace plovern_lib::mcp
