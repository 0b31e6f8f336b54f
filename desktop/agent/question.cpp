/*
 * Asks Claude Code one question and answers with the JSON value it returns. ask_claude_for_json
 * writes the system prompt to a file, runs the program with the arguments from
 * build_question_args, and turns each output line into an event. Only the latest result event is
 * kept, and read_result_message takes the answer or the failure from it. Failures travel as
 * EngineError and become a sentence just before they are returned.
 */
#include "desktop/agent/question.h"

#include <fmt/format.h>

#include "desktop/agent/run.h"
#include "desktop/agent/stream_events.h"
#include "desktop/result.h"
#include "json/record.h"

namespace plovern_lib::agent {

namespace {

struct ResultMessage {
  bool is_error = false;
  std::optional<std::string> result;
  std::optional<Json> structured_output;
};

}  // namespace

}  // namespace plovern_lib::agent

namespace plovern_core::json {
// Must stand before read_result_message, whose from_value call uses it. Only is_error is required,
// so a result lacking the structured output still reads and gets its own failure there.
template <>
inline constexpr auto description<plovern_lib::agent::ResultMessage> = [] {
  using T = plovern_lib::agent::ResultMessage;
  return record<T>("plovern_lib::agent::ResultMessage", open, "Claude Code's closing result event.",
                   field("is_error", &T::is_error, required), field("result", &T::result, optional),
                   field("structured_output", &T::structured_output, optional));
}();
}  // namespace plovern_core::json

namespace plovern_lib::agent {

std::vector<std::string> build_question_args(const Question& question, std::string_view prompt_file) {
  std::vector<std::string> args{"--print",         "--input-format", "stream-json",
                                "--output-format", "stream-json",    "--verbose"};
  auto add = [&args](std::vector<std::string> more) {
    args.insert(args.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
  };
  add(model_args(question.model, question.effort));
  add(allowed_tools(question.read_tools, question.folders));
  // The empty string is the value of "--setting-sources": no source is named.
  add({"--strict-mcp-config", "--setting-sources", "", "--no-session-persistence", "--system-prompt-file",
       std::string(prompt_file), "--json-schema", plovern_core::json::dump(question.schema)});
  return args;
}

Json parse_event_line(std::string_view line) {
  auto value = plovern_core::json::from_text<Json>(line);
  if (value) return std::move(*value);
  return Json(std::string(line));
}

bool is_result_event(const Json& event) {
  // parse_event_line makes a string of a line that is not JSON, so an event need not be an object.
  if (!event.is_object()) return false;
  const auto type = event.find("type");
  return type != event.end() && *type == "result";
}

std::expected<Json, EngineError> read_result_message(const std::vector<Json>& events) {
  // Searched from the end, so the last result decides, even when an earlier one succeeded.
  for (auto it = events.rbegin(); it != events.rend(); ++it) {
    if (!is_result_event(*it)) continue;
    auto read = plovern_core::json::from_value<ResultMessage>(*it);
    if (!read)
      return std::unexpected(
          EngineError::unreadable(fmt::format("{}: {}", read.error(), plovern_core::json::dump(*it))));
    // Tested before the output, so a run that reports an error never passes as an answer.
    if (read->is_error) return std::unexpected(result_failure(*it));
    if (!read->structured_output)
      return std::unexpected(EngineError::unreadable("it answered in text, not the JSON asked for"));
    return std::move(*read->structured_output);
  }
  return std::unexpected(EngineError::unreadable("it ended without a result"));
}

Result<Json> ask_claude_for_json(const Question& question, const EventObserver& observer,
                                                     std::stop_token stop, const QuestionSetup& setup) {
  // A folder given in the setup is taken as it is; otherwise one is chosen, which can fail before
  // anything is started.
  auto folder = setup.prompt_folder ? Result<std::filesystem::path>(*setup.prompt_folder)
                                    : prompt_folder(setup.data_folder);
  if (!folder) return std::unexpected(describe_engine_error(EngineError::could_not_start(folder.error())));
  auto prompt = write_prompt_file(question.system, *folder);
  if (!prompt) return std::unexpected(describe_engine_error(EngineError::could_not_start(prompt.error())));

  const Invocation invocation{build_question_args(question, prompt->path().string()),
                              build_user_message_line(question.prompt, question.images),
                              question.working_folder, setup.claude};
  // The answer is the last result: only that is kept, so a run that writes
  // without end holds no more than one line.
  std::vector<Json> events;
  auto ran = run_claude(
      invocation, setup.limits,
      [&](std::string_view line, const LineEvents&) {
        Json event = parse_event_line(line);
        // The observer comes first, as the event is moved away below when it is a result.
        if (observer) observer(event);
        if (!is_result_event(event)) return;
        events.clear();
        events.push_back(std::move(event));
      },
      stop);
  // The run is over, so the file can go before the outcome is looked at; the early returns below
  // need no clean-up of their own.
  prompt->remove();
  if (!ran) return std::unexpected(describe_engine_error(ran.error()));
  auto answer = read_result_message(events);
  if (!answer) return std::unexpected(describe_engine_error(prefer_stderr(answer.error(), *ran)));
  return std::move(*answer);
}

}  // namespace plovern_lib::agent
