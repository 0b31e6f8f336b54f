/*
 * Converts stored transcripts into the form people read, and fetches transcript JSON from the
 * org's server. Reading first decodes the JSON into Stored, the one step that can refuse it, then
 * converts each attempt by going over its messages several times: for the model, the tool results,
 * the assistant's steps and the end. The small lookup helpers return pointers into the message
 * JSON, so an attempt's messages are moved out only after these scans. Fetching hands back the
 * JSON as received; converting it is a separate call.
 */
#include "desktop/remote/transcripts.h"

#include <limits>
#include <map>
#include <utility>

#include "desktop/cloud/requests.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::transcript::Transcript);
PLOVERN_JSON_CODEC(plovern_lib::remote::Stored);

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::StoredAttempt);
}  // namespace plovern_core::json

namespace plovern_lib {

namespace transcript {
plovern_core::json::SchemaPtr transcript_schema() {
  return plovern_core::json::root_schema<Transcript>();
}
}  // namespace transcript

namespace remote {

namespace {

using transcript::Attempt;
using transcript::End;
using transcript::Step;

// The member `key` of an object, or none when the value is no object or
// lacks it.
const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto at = value.find(key);
  return at == value.end() ? nullptr : &*at;
}

// The pointer leads into `value` and lives only as long as it does. A missing key and a value that
// is no string both give null, so odd messages are passed over instead of throwing.
const std::string* text_of(const Json& value, const char* key) {
  auto found = member(value, key);
  return found && found->is_string() ? &found->get_ref<const std::string&>() : nullptr;
}

bool has_type(const Json& message, std::string_view type) {
  auto found = text_of(message, "type");
  return found && *found == type;
}

// message.content when it is a list.
const Json* content_blocks(const Json& message) {
  auto inner = member(message, "message");
  if (!inner) return nullptr;
  auto content = member(*inner, "content");
  return content && content->is_array() ? content : nullptr;
}

// Empty text counts as blank. Only ASCII whitespace is looked for, so a UTF-8 no-break space makes
// the text non-blank.
bool blank(std::string_view text) {
  for (unsigned char c : text)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') return false;
  return true;
}

// None for a missing value and for a number held as floating point, 3.0 included. The unsigned
// test has to come first, since is_number_integer is true for unsigned numbers as well.
std::optional<std::int64_t> whole_number(const Json* value) {
  if (!value) return std::nullopt;
  // An unsigned number counts as an integer too: past the signed range it
  // would wrap.
  if (value->is_number_unsigned()) {
    auto n = value->get<std::uint64_t>();
    // 9223372036854775807 still passes; 9223372036854775808 gives none.
    if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (value->is_number_integer()) return value->get<std::int64_t>();
  return std::nullopt;
}

struct ToolResult {
  std::string output;
  bool failed = false;
};

// A string is taken whole. In a list the texts are joined by line breaks and items without a text
// are skipped: "a", an image and "b" give "a" and "b" on two lines. Other content gives an empty
// output.
std::string result_output(const Json& block) {
  auto content = member(block, "content");
  if (!content) return {};
  if (content->is_string()) return content->get<std::string>();
  if (!content->is_array()) return {};
  std::string out;
  bool first = true;
  for (const auto& item : *content) {
    auto text = text_of(item, "text");
    if (!text) continue;
    // The flag, not an empty `out`, decides on the separator, so an empty first text still gets
    // its line break.
    if (!first) out += '\n';
    out += *text;
    first = false;
  }
  return out;
}

// Gathers the results by the id of the call they answer, because they stand in user messages while
// the calls stand in assistant messages.
std::map<std::string, ToolResult> tool_results(const std::vector<Json>& messages) {
  std::map<std::string, ToolResult> results;
  for (const auto& message : messages) {
    if (!has_type(message, "user")) continue;
    auto blocks = content_blocks(message);
    if (!blocks) continue;
    for (const auto& block : *blocks) {
      if (!has_type(block, "tool_result")) continue;
      auto id = text_of(block, "tool_use_id");
      if (!id) continue;
      auto is_error = member(block, "is_error");
      // When an id is answered twice the later result replaces the earlier one. An is_error that
      // is missing or no boolean counts as not failed.
      results[*id] = {result_output(block), is_error && is_error->is_boolean() && is_error->get<bool>()};
    }
  }
  return results;
}

// None means the block makes no step: its type is another one, or its text or name is missing.
std::optional<Step> step_of(const Json& block, const std::map<std::string, ToolResult>& results) {
  if (has_type(block, "text")) {
    if (auto text = text_of(block, "text")) return Step(transcript::steps::Text{*text});
  } else if (has_type(block, "thinking")) {
    // Blank thinking is dropped, whereas a blank text block above still becomes a step.
    if (auto text = text_of(block, "thinking"); text && !blank(*text))
      return Step(transcript::steps::Thinking{*text});
  } else if (has_type(block, "tool_use")) {
    auto name = text_of(block, "name");
    // The structured-output tool's input is the answer, which the end reports.
    if (!name || *name == "StructuredOutput") return std::nullopt;
    transcript::steps::Tool tool;
    tool.name = *name;
    if (auto input = member(block, "input")) tool.input = *input;
    if (auto id = text_of(block, "id")) {
      // A call without a matching result stays a step, with output and failed left at their
      // defaults.
      if (auto found = results.find(*id); found != results.end()) {
        tool.output = found->second.output;
        tool.failed = found->second.failed;
      }
    }
    return Step(std::move(tool));
  }
  return std::nullopt;
}

// The last result message wins when there are several; an attempt without one has no end.
std::optional<End> end_of(const std::vector<Json>& messages) {
  const Json* last = nullptr;
  for (const auto& message : messages)
    if (has_type(message, "result")) last = &message;
  if (!last) return std::nullopt;
  End end;
  if (auto answer = member(*last, "structured_output")) end.answer = *answer;
  auto is_error = member(*last, "is_error");
  // The result's text is taken over only when the message is marked as an error.
  if (is_error && is_error->is_boolean() && is_error->get<bool>())
    if (auto result = text_of(*last, "result")) end.error = *result;
  if (auto cost = member(*last, "total_cost_usd"); cost && cost->is_number())
    end.cost_usd = cost->get<double>();
  end.duration_ms = whole_number(member(*last, "duration_ms"));
  end.turns = whole_number(member(*last, "num_turns"));
  return end;
}

// The first init message decides: if it names no model the answer is none, and later ones are not
// looked at.
std::optional<std::string> model_of(const std::vector<Json>& messages) {
  for (const auto& message : messages) {
    auto subtype = text_of(message, "subtype");
    if (!has_type(message, "system") || !subtype || *subtype != "init") continue;
    auto model = text_of(message, "model");
    return model ? std::optional<std::string>(*model) : std::nullopt;
  }
  return std::nullopt;
}

Attempt convert_attempt(StoredAttempt stored) {
  Attempt attempt;
  attempt.outcome = stored.outcome;
  attempt.reason = std::move(stored.reason);
  attempt.model = model_of(stored.messages);
  // Collected over all messages before the first step is made, so that each tool step can be
  // completed at once.
  auto results = tool_results(stored.messages);
  for (const auto& message : stored.messages) {
    if (!has_type(message, "assistant")) continue;
    auto blocks = content_blocks(message);
    if (!blocks) continue;
    for (const auto& block : *blocks)
      if (auto step = step_of(block, results)) attempt.steps.push_back(std::move(*step));
  }
  attempt.end = end_of(stored.messages);
  // Must stay last: the scans above read stored.messages, which is given away here.
  attempt.messages = std::move(stored.messages);
  return attempt;
}

}  // namespace

transcript::Transcript convert_transcript(Stored stored) {
  transcript::Transcript out;
  out.system = std::move(stored.system);
  out.prompt = std::move(stored.prompt);
  out.images = std::move(stored.images);
  out.schema = std::move(stored.schema);
  out.tools = std::move(stored.tools);
  out.folders = std::move(stored.folders);
  out.attempts.reserve(stored.attempts.size());
  for (auto& attempt : stored.attempts) out.attempts.push_back(convert_attempt(std::move(attempt)));
  return out;
}

Result<transcript::Transcript> read_stored_transcript(const Json& stored) {
  auto read = plovern_core::json::from_value<Stored>(stored);
  // The decoder's own error is replaced by the one fixed sentence, so callers see no detail of
  // which key was wrong.
  if (!read) return std::unexpected(std::string(stored_transcript_misshapen));
  return convert_transcript(std::move(*read));
}

Result<std::optional<Json>> fetch_transcript(const cloud::OrgSession& session, std::string_view area_path,
                                             std::stop_token stop) {
  return cloud::get_org_json_or_none<Json>(session, area_path, stop);
}

Result<std::optional<Json>> fetch_proposal_transcript(const cloud::OrgSession& session, std::string_view id,
                                                      std::stop_token stop) {
  auto path = cloud::PathBuilder().word("proposals").id(id).word("transcript").build();
  // An unusable id is a success holding none, the same answer as for a 404, and not an error.
  if (!path) return std::optional<Json>{};
  return fetch_transcript(session, *path, stop);
}

}  // namespace remote
}  // namespace plovern_lib
