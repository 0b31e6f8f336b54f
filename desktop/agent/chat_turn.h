#pragma once

// One turn of a chat: Claude Code run once in the chat's session with our
// MCP server as its only one, every tool call stored as a tool message of
// the chat while it happens, and the answer (or a compaction) as the turn's
// outcome.
//
//   auto turn = make_chat_turn(parts, session_id);   // resume that session
//   auto answer = start_chat_turn(turn, agent, chat_id, stop);

#include <cstdint>
#include <map>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/agent/engine_error.h"
#include "desktop/agent/handle.h"
#include "desktop/agent/launch.h"
#include "desktop/agent/stream_events.h"
#include "desktop/remote/chats.h"
#include "json/json.h"
#include "settings/model.h"

namespace plovern_lib::agent {

struct ChatTurn {
  bool resume = false;     // --resume session_id, else --session-id session_id
  std::string session_id;  // a version 4 UUID
  std::filesystem::path work_folder;
  std::vector<std::filesystem::path> add_dirs;
  bool read_tools = false;  // Read, Grep and Glob
  std::string system_prompt;
  std::string text;
  std::vector<Image> images;
  std::string mcp_config;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::high;
  // Claude Code's sandbox settings, compact JSON, when a skill's scripts may
  // run: then Bash is offered too, and only inside the sandbox.
  std::optional<std::string> sandbox_settings;
};

// What the chat's task gathered for a turn, whichever session it runs in.
struct TurnParts {
  std::filesystem::path work_folder;
  std::vector<std::filesystem::path> add_dirs;
  bool has_knowledge = false;  // a knowledge file, kept link or folder
  bool has_skills = false;     // a skill listed
  bool has_files = false;      // files came with the message
  std::string system_prompt;
  std::string text;
  std::vector<Image> images;
  std::string mcp_config;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::high;
  std::optional<std::string> sandbox_settings;
};

// The turn resuming `session_id`; make_new_chat_turn starts that session.
ChatTurn make_chat_turn(const TurnParts& parts, std::string session_id);
ChatTurn make_new_chat_turn(const TurnParts& parts, std::string session_id);

// The answer's text, which the task stores as Claude's message.
struct TurnText {
  std::string text;
  bool operator==(const TurnText&) const = default;
};
// A turn that only compacted the conversation: Claude Code's note on it and
// the context's tokens before and after.
struct TurnCompaction {
  std::string summary;
  std::uint32_t before = 0;
  std::uint32_t after = 0;
  bool operator==(const TurnCompaction&) const = default;
};
using TurnAnswer = std::variant<TurnText, TurnCompaction>;

// The command line after the program, in Claude Code's order.
std::vector<std::string> chat_turn_args(const ChatTurn& turn, const std::filesystem::path& prompt_file);

// Tool inputs as a tool message keeps them. For the tools that take a key
// or a token, every value but their plain fields (`id`, `name`,
// `publishes` where the tool has them) reads "(hidden)", whatever shape the
// agent gave, and a field the tool does not have is left out, name and
// all; an input, or a `change`, that is no object reads "(hidden)" whole.
plovern_core::json::Json hide_tool_secrets(std::string_view tool, plovern_core::json::Json input);

// The proposal a tool call concerns: the input's "proposalId", else the id of
// a proposal the result holds (an object with "choices" and "id"); none.
std::optional<std::string> tool_call_proposal(const plovern_core::json::Json& input, std::string_view content);

// The attachment a tool's result keeps: a snapshot of the idea or
// publication an idea or publication tool returned, taken at `now` (Unix
// milliseconds); none for any other tool, an error, or a text that does not
// read as that record.
std::optional<plovern_core::messages::Attachment> tool_result_attachment(std::string_view tool,
                                                                         std::string_view content, bool is_error,
                                                                         std::int64_t now);

// The tool-message writer: takes the turn's tool events one at a time and
// stores them, each call awaited before the next event; the window is told
// of the chats after each.
class ToolMessages {
 public:
  ToolMessages(ChatAgent& agent, std::string chat_id) : agent_(agent), chat_id_(std::move(chat_id)) {}
  void take(const StreamEvent& event, std::stop_token stop = {});

 private:
  struct Started {
    std::string message_id;
    std::string name;
    plovern_core::json::Json input;
  };
  ChatAgent& agent_;
  std::string chat_id_;
  std::map<std::string, Started> started_;  // by tool-use id
};

// Runs the turn and its tool-message writer together, and answers once every
// tool event has been stored.
std::expected<TurnAnswer, EngineError> start_chat_turn(const ChatTurn& turn, ChatAgent& agent,
                                                       std::string_view chat_id, std::stop_token stop = {});

}  // namespace plovern_lib::agent
