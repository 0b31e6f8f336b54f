#include "desktop/agent/handle.h"

namespace plovern_lib {

bool is_chat_answering(Agent& agent, std::string_view chat_id) {
  std::lock_guard hold(agent.lock);
  return agent.answering.contains(std::string(chat_id));
}

}  // namespace plovern_lib
