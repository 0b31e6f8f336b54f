#pragma once

// The agent of the chats with Claude Code, as the state holds it: what a
// chat's turn reaches (the cloud client with this computer's device name,
// the knowledge and skills stores, the change notifier), where it finds
// Claude Code, and the chats whose turn is running.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "desktop/agent/engine_error.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/topics.h"
#include "desktop/knowledge/handle.h"
#include "desktop/skills/handle.h"

namespace plovern_lib {

// Where a chat's turn finds what lies outside it; tests point these at their
// own and shorten the limits.
struct ChatSetup {
  std::optional<std::filesystem::path> claude;         // none: find_claude at the run
  std::optional<std::filesystem::path> prompt_folder;  // none: prompt_folder(data_folder)
  agent::RunLimits limits = agent::chat_limits;
  std::filesystem::path data_folder;  // the application's, for prompt_folder's fallback
  // Unix milliseconds, when a tool's result is kept as a snapshot.
  std::function<std::int64_t()> now = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
};

struct ChatAgent {
  std::shared_ptr<cloud::CloudClient> cloud;
  std::shared_ptr<KnowledgeStore> knowledge;
  std::shared_ptr<SkillsStore> skills;
  cloud::ChangeNotifier notify_changed;
  ChatSetup setup;  // given by set-up (or a test) before the first turn
  // Guards busy_chats: the ids of the chats whose turn is running. Held only
  // to add, remove or look up an id.
  std::mutex lock;
  std::set<std::string> busy_chats;
};

// True while a turn of the agent runs in the chat.
bool is_chat_answering(ChatAgent& agent, std::string_view chat_id);

// True while a turn of the agent runs in any chat.
bool is_any_chat_answering(ChatAgent& agent);

// Marks the chat busy; false (and nothing changed) when it is already.
bool mark_chat_busy(ChatAgent& agent, std::string_view chat_id);

// Clears a chat's busy mark and tells the window of the chats when it goes,
// whichever way the turn ended (a fault included).
class BusyMark {
 public:
  BusyMark(std::shared_ptr<ChatAgent> agent, std::string chat_id)
      : agent_(std::move(agent)), chat_id_(std::move(chat_id)) {}
  BusyMark(BusyMark&& other) noexcept = default;
  BusyMark& operator=(BusyMark&&) = delete;
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;
  ~BusyMark();

 private:
  std::shared_ptr<ChatAgent> agent_;
  std::string chat_id_;
};

}  // namespace plovern_lib
