#pragma once

// The task that answers one sent message of a chat: it gathers what the turn
// needs (the chat, the member's settings, the knowledge, the repositories and
// the skills, at once), runs the turn in the chat's Claude Code session,
// stores the outcome as the chat's last message and clears the chat's busy
// mark.
//
//   if (!mark_chat_busy(*agent, chat_id)) ...;     // refused: still answering
//   start_chat_task(ChatTask{chat_id, text, images, has_files, BusyMark(agent, chat_id)}, agent);

#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/agent/chat_turn.h"
#include "desktop/agent/handle.h"
#include "desktop/result.h"

namespace plovern_lib::agent {

struct ChatTask {
  std::string chat_id;
  std::string text;  // the message as composed for the agent
  std::vector<Image> images;
  bool has_files = false;
  BusyMark busy;  // cleared, and the window told, when the task ends
};

// The chat's turn: its answer, or the failure's sentence.
Result<TurnAnswer> run_chat_session(ChatAgent& agent, std::string_view chat_id, std::string_view text,
                                    const std::vector<Image>& images, bool has_files, std::stop_token stop = {});

// Runs the session and stores its outcome as the chat's last message; a fault
// ends the turn with its sentence. The busy mark goes last, on every path.
void run_chat_task(ChatTask task, const std::shared_ptr<ChatAgent>& agent, std::stop_token stop = {});

// Queues run_chat_task on the task pool; nothing waits for it. At shutdown
// the task is dropped, its busy mark cleared.
void start_chat_task(ChatTask task, std::shared_ptr<ChatAgent> agent);

}  // namespace plovern_lib::agent
