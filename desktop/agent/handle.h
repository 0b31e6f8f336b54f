#pragma once

// The agent of the chats with Claude Code, as the state holds it.

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/cloud/topics.h"
#include "desktop/knowledge/handle.h"
#include "desktop/skills/handle.h"

namespace plovern_lib {

struct Agent {
  std::shared_ptr<cloud::CloudClient> cloud;
  std::shared_ptr<KnowledgeStore> knowledge;
  std::shared_ptr<SkillsStore> skills;
  cloud::ChangeNotifier notify_changed;
  // Guards answering: the ids of the chats whose turn is running. Held only
  // to add, remove or look up an id.
  std::mutex lock;
  std::set<std::string> answering;
};

// True while a turn of the agent runs in the chat.
bool is_chat_answering(Agent& agent, std::string_view chat_id);

}  // namespace plovern_lib
