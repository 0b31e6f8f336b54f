/*
 * Keeps the set of chats whose turn is running, with every access under the agent's lock.
 * mark_chat_busy adds an id, and a BusyMark removes it when destroyed. Constructing a BusyMark
 * adds nothing, so mark_chat_busy must have returned true first.
 */
#include "desktop/agent/handle.h"

namespace plovern_lib {

bool is_chat_answering(ChatAgent& agent, std::string_view chat_id) {
  std::lock_guard hold(agent.lock);
  return agent.busy_chats.contains(std::string(chat_id));
}

bool is_any_chat_answering(ChatAgent& agent) {
  std::lock_guard hold(agent.lock);
  return !agent.busy_chats.empty();
}

bool mark_chat_busy(ChatAgent& agent, std::string_view chat_id) {
  std::lock_guard hold(agent.lock);
  return agent.busy_chats.insert(std::string(chat_id)).second;
}

BusyMark::~BusyMark() {
  if (!agent_) return;  // moved from
  // An exception leaving a destructor would end the program, so one from the lock or the notifier
  // is dropped.
  try {
    {
      std::lock_guard hold(agent_->lock);
      agent_->busy_chats.erase(chat_id_);
    }
    // After the lock: the notifier may read the set.
    if (agent_->notify_changed) agent_->notify_changed({cloud::Topic::chats});
  } catch (...) {
  }
}

}  // namespace plovern_lib
