/*
 * Reads one output line in stages: parse_stream_line turns the text into JSON, read_stream_value
 * picks a reader by the line's "type", and that reader builds the events or, for a result line,
 * possibly a failure. The small lookup helpers return null for a missing or wrongly typed member,
 * so malformed input mostly drops out as no events. Only result lines can produce an error.
 * Nothing is kept between lines.
 */
#include "desktop/agent/stream_events.h"

#include <fmt/format.h>

#include <cstdint>
#include <optional>

#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_lib::agent {

namespace {

using plovern_core::unicode::trim;

// The member when `value` is an object that has it.
const Json* member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  const auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// The pointer borrows from `value`, so it must not be used after that JSON is changed or
// destroyed.
const std::string* text_member(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

// Takes member()'s null directly; a missing flag, the number 1 and the text "true" all count as
// false.
bool is_true(const Json* value) {
  return value && value->is_boolean() && value->get<bool>();
}

const Json* message_content(const Json& line) {
  const Json* message = member(line, "message");
  return message ? member(*message, "content") : nullptr;
}

// A text is taken whole, and an array gives its "text" members on separate lines: texts "a" and
// "b" with an image between them become "a\nb". Anything else is empty.
std::string result_content(const Json* content) {
  if (!content) return {};
  if (content->is_string()) return content->get<std::string>();
  std::string joined;
  if (!content->is_array()) return joined;
  // A flag rather than joined.empty(), so an empty first text still gets its newline: "" and "b"
  // give "\nb".
  bool first = true;
  for (const auto& element : *content) {
    const std::string* text = text_member(element, "text");
    if (!text) continue;
    if (!first) joined += '\n';
    joined += *text;
    first = false;
  }
  return joined;
}

// No value means the block is skipped, either because its type is not handled or because a
// required id or name is missing.
std::optional<StreamEvent> read_block(const Json& block) {
  const std::string* type = text_member(block, "type");
  if (!type) return std::nullopt;
  if (*type == "tool_use") {
    const std::string* id = text_member(block, "id");
    const std::string* name = text_member(block, "name");
    if (!id || !name) return std::nullopt;
    std::string_view short_name = *name;
    // A tool without the prefix keeps its full name.
    if (short_name.starts_with(tool_name_prefix)) short_name.remove_prefix(tool_name_prefix.size());
    const Json* input = member(block, "input");
    return ToolUse{*id, std::string(short_name), input ? *input : Json(nullptr)};
  }
  if (*type == "tool_result") {
    const std::string* id = text_member(block, "tool_use_id");
    if (!id) return std::nullopt;
    // The rewording looks at the text alone; is_error is carried separately and does not affect
    // it.
    return ToolResult{*id, permission_refusal(result_content(member(block, "content"))),
                      is_true(member(block, "is_error"))};
  }
  return std::nullopt;
}

// Content that is plain text gives no events, and skipped blocks leave the order of the others as
// it was.
std::vector<StreamEvent> read_blocks(const Json* content) {
  std::vector<StreamEvent> events;
  if (!content || !content->is_array()) return events;
  for (const auto& block : *content)
    if (auto event = read_block(block)) events.push_back(std::move(*event));
  return events;
}

// A whole number written without a fraction or exponent, from 0 to u32's top.
std::optional<std::uint32_t> token_count(const Json* value) {
  if (!value || !value->is_number_integer()) return std::nullopt;
  // Unsigned and signed values are stored apart, and each is read in its own type so that a huge
  // one cannot wrap before the range test. 4294967295 passes and 4294967296 does not.
  if (value->is_number_unsigned()) {
    const auto n = value->get<std::uint64_t>();
    if (n > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(n);
  }
  const auto n = value->get<std::int64_t>();
  if (n < 0 || n > static_cast<std::int64_t>(UINT32_MAX)) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

LineEvents read_compaction(const Json& line) {
  const Json* metadata = member(line, "compact_metadata");
  const auto before = metadata ? token_count(member(*metadata, "pre_tokens")) : std::nullopt;
  const auto after = metadata ? token_count(member(*metadata, "post_tokens")) : std::nullopt;
  // Both counts are needed; with one missing or out of range the line reads as no events, not as a
  // failure.
  if (!before || !after) return std::vector<StreamEvent>{};
  return std::vector<StreamEvent>{plovern_core::messages::Compacted{*before, *after}};
}

LineEvents read_result(const Json& line) {
  // Comes first, so a line flagged as an error is a failure even when it also has result text.
  if (is_true(member(line, "is_error"))) return std::unexpected(result_failure(line));
  const std::string* result = text_member(line, "result");
  const std::string text(result ? trim(*result) : std::string_view());
  if (!text.empty()) return std::vector<StreamEvent>{Answer{text}};
  // Reached only with a blank result: a compact command may answer nothing, while any other run
  // that does so is unreadable. A compact line with text has already become an Answer.
  if (const std::string* command = text_member(line, "local_command"); command && *command == "compact")
    return std::vector<StreamEvent>{};
  return std::unexpected(EngineError::unreadable("it answered nothing"));
}

}  // namespace

EngineError result_failure(const Json& result_line) {
  const std::string* result = text_member(result_line, "result");
  std::string reason = result ? reason_text(*result) : std::string();
  if (reason.empty()) {
    std::string joined;
    if (const Json* errors = member(result_line, "errors"); errors && errors->is_array()) {
      for (const auto& e : *errors) {
        const std::string_view text = e.is_string() ? trim(e.get_ref<const std::string&>()) : "";
        // Blank texts and elements that are not text are passed over, so "a", " ", 5, "b" join as
        // "a; b" with no stray separator.
        if (text.empty()) continue;
        if (!joined.empty()) joined += "; ";
        joined += text;
      }
    }
    reason = reason_text(joined);
  }
  return EngineError::failed(reason.empty() ? "no reason given" : std::move(reason));
}

LineEvents read_stream_value(const Json& line) {
  const std::string* type = text_member(line, "type");
  if (!type) return std::vector<StreamEvent>{};
  // Must come before the general "user" case, where read_blocks would drop content that is plain
  // text. Synthetic content in any other form gives no events.
  if (*type == "user" && is_true(member(line, "isSynthetic"))) {
    const Json* content = message_content(line);
    if (!content || !content->is_string()) return std::vector<StreamEvent>{};
    return std::vector<StreamEvent>{Note{std::string(trim(content->get_ref<const std::string&>()))}};
  }
  if (*type == "user" || *type == "assistant") return read_blocks(message_content(line));
  if (*type == "system") {
    const std::string* subtype = text_member(line, "subtype");
    if (subtype && *subtype == "compact_boundary") return read_compaction(line);
    return std::vector<StreamEvent>{};
  }
  if (*type == "result") return read_result(line);
  // Unknown types are ignored rather than reported as failures.
  return std::vector<StreamEvent>{};
}

LineEvents parse_stream_line(std::string_view line) {
  auto value = plovern_core::json::from_text<Json>(line);
  // Plain text such as "Loading" ends here, with no events.
  if (!value) return std::vector<StreamEvent>{};
  return read_stream_value(*value);
}

std::string permission_refusal(std::string_view content) {
  static constexpr std::string_view asked = "Claude requested permissions to ";
  static constexpr std::string_view not_granted = ", but you haven't granted it yet.";
  static constexpr std::string_view read_from = "read from ";
  static_assert(asked.size() == 32 && not_granted.size() == 33);
  const std::string_view t = trim(content);
  // The length test keeps the two fixed parts from overlapping and the subtraction below from
  // wrapping: at least 32 + 33 = 65 bytes are needed. Text that does not match is returned as it
  // came, untrimmed.
  if (t.size() < asked.size() + not_granted.size() || !t.starts_with(asked) || !t.ends_with(not_granted))
    return std::string(content);
  std::string_view middle = t.substr(asked.size(), t.size() - asked.size() - not_granted.size());
  // Leaves what the request was about: "read from /a/b" gives "/a/b", and otherwise the first word
  // is dropped, so "edit /a/b" gives the same. A single word stays whole.
  if (middle.starts_with(read_from)) {
    middle.remove_prefix(read_from.size());
  } else if (const auto space = middle.find(' '); space != std::string_view::npos) {
    middle.remove_prefix(space + 1);
  }
  return fmt::format(
      "Plovern can't read {}: it reads only your folders and the files you uploaded. To let it, add its "
      "folder "
      "under Settings → Your folders, or upload the file there.",
      middle);
}

}  // namespace plovern_lib::agent
