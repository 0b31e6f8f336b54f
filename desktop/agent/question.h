#pragma once

// One structured question to Claude Code: a run without a conversation whose
// answer is one JSON value matching the JSON Schema given with it. The
// proposal writer and the pull-request differ ask this way.
//
//   Question q{system, prompt, {}, schema, folder, {}, true, Model::sonnet, Effort::high};
//   auto answer = ask_claude_for_json(q, observer, stop);  // the value, or the failure's sentence

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/agent/engine_error.h"
#include "desktop/agent/launch.h"
#include "desktop/result.h"
#include "json/json.h"
#include "settings/model.h"

namespace plovern_lib::agent {

using plovern_core::json::Json;

struct Question {
  std::string system;  // the system prompt, Markdown
  std::string prompt;  // the one user message
  std::vector<Image> images;
  Json schema;  // what the answer must match
  std::filesystem::path working_folder;
  std::vector<std::filesystem::path> folders;  // further folders it may read
  bool read_tools = false;
  plovern_core::settings::Model model = plovern_core::settings::Model::sonnet;
  plovern_core::settings::Effort effort = plovern_core::settings::Effort::medium;
};

// The same for every question.
inline constexpr RunLimits question_limits{std::chrono::minutes(5), std::chrono::minutes(15),
                                           std::chrono::minutes(15)};

// Where a question's run finds what lies outside it; tests point both at
// their own.
struct QuestionSetup {
  std::optional<std::filesystem::path> claude;         // none: find_claude at the run
  std::optional<std::filesystem::path> prompt_folder;  // none: prompt_folder(data_folder)
  RunLimits limits = question_limits;
  std::filesystem::path data_folder;  // the application's, for prompt_folder's fallback
};

// The command line after the program: print mode, stream-JSON both ways,
// the model, the tools and folders, no MCP server and no settings files, no
// session kept, the prompt file and the schema as compact JSON.
std::vector<std::string> build_question_args(const Question& question, std::string_view prompt_file);

// The line as JSON, or, when it is not JSON, a string holding the line.
Json parse_event_line(std::string_view line);

// Whether the event is a result (an object whose "type" is "result").
bool is_result_event(const Json& event);

// The answer of the last result event: its structured output.
std::expected<Json, EngineError> read_result_message(const std::vector<Json>& events);

// Each event as it is read.
using EventObserver = std::function<void(const Json& event)>;

// The answer, or the failure's sentence. The prompt file is gone on return,
// whatever the outcome.
Result<Json> ask_claude_for_json(const Question& question,
                                                     const EventObserver& observer = {},
                                                     std::stop_token stop = {},
                                                     const QuestionSetup& setup = {});

}  // namespace plovern_lib::agent
