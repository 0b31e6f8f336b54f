// The rows of the parts not built yet, by the subsystem that will hold each
// body. Each answers that its part is not built; an area that lands takes
// its names out of here into its own file and adds that file to all.cpp.

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
// clang-format off
constexpr Command later_rows[] = {
    // Claude Code agent and chats
    not_built_stateless("claude_code"),
    // Command dispatch
    not_built("open_message_file", "chatId", "fileId"),
    not_built("delete_chat", "id"),
    // General commands
    not_built("chats"),
    not_built("start_chat"),
    not_built("chat", "id"),
    not_built("chat_changes", "id", "since"),
    not_built("send_message", "chatId", "text", "proposalId", "attachments", "images", "files"),
    not_built("message_image", "id"),
    // Commands for strategy, skills and metrics
    // Commands for content, publications, references and assets
};
// clang-format on
}  // namespace

Table later_commands() {
  return later_rows;
}

}  // namespace plovern_lib::commands
