// The agent chat's screens: the chats, one chat and what changed in it, an
// image or a file sent with a message, deleting a chat, and Claude Code's
// state.

#include "desktop/agent/install.h"
#include "desktop/commands/rows.h"
#include "desktop/state/chat_send.h"
#include "desktop/state/chats.h"

namespace plovern_lib::commands {

namespace {

// Claude Code belongs to the computer, not to a signed-in session: the body
// needs no state and never fails.
void run_claude_code(const Command&, const std::shared_ptr<AppState>&, Call& call, std::stop_token stop) {
  Result<agent::ClaudeCodeStatus> status = agent::claude_code_status(agent::find_claude(), stop);
  call.respond(detail::answer_json(status));
}

constexpr Command chat_rows[] = {
    Command{"claude_code", Kind::task, &run_claude_code, {}, 0, true},
    command<&state::fetch_message_file>("open_message_file", "chatId", "fileId"),
    command<&state::delete_org_chat>("delete_chat", "id"),
    command<&state::fetch_chats>("chats"),
    command<&state::start_chat>("start_chat"),
    command<&state::chat>("chat", "id"),
    command<&state::chat_changes>("chat_changes", "id", "since"),
    command<&state::message_image>("message_image", "id"),
    command<&state::send_message>("send_message", "chatId", "text", "proposalId", "attachments", "images", "files"),
};

}  // namespace

Table chat_commands() {
  return chat_rows;
}

}  // namespace plovern_lib::commands
