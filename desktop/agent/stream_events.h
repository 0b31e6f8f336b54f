#pragma once

// One line of Claude Code's stream-JSON output read as the events the
// application acts on: a tool call starting, a tool call's result, the
// answer, a compaction, a note Claude Code put in the conversation; or the
// run's failure. Pure: the same line always reads the same, on any thread.

#include <expected>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/agent/engine_error.h"
#include "json/json.h"
#include "messages/role.h"

namespace plovern_lib::agent {

using plovern_core::json::Json;

// Claude Code names each tool of our MCP server ("plovern" in the MCP
// configuration) with this before the tool's own name.
inline constexpr std::string_view tool_name_prefix = "mcp__plovern__";

struct ToolUse {
  std::string id;
  std::string name;  // without tool_name_prefix
  Json input;        // null when the block has none
  bool operator==(const ToolUse&) const = default;
};

struct ToolResult {
  std::string tool_use_id;
  std::string content;
  bool is_error = false;
  bool operator==(const ToolResult&) const = default;
};

// The run's answer, trimmed and never empty.
struct Answer {
  std::string text;
  bool operator==(const Answer&) const = default;
};

// A user message Claude Code wrote itself, trimmed; it may be empty.
struct Note {
  std::string text;
  bool operator==(const Note&) const = default;
};

using StreamEvent = std::variant<ToolUse, ToolResult, Answer, plovern_core::messages::Compacted, Note>;

// A line's events in the order it holds them (often none), or the failure it
// reports (`failed` or `unreadable`).
using LineEvents = std::expected<std::vector<StreamEvent>, EngineError>;

// A line that is not JSON, not an object or without a text "type" reads as
// no events.
LineEvents parse_stream_line(std::string_view line);

// The parsed form of the same, for a caller that keeps the value too.
LineEvents read_stream_value(const Json& value);

// The failure a result line with `is_error` reports: its `result` text, or
// when that is empty its `errors` texts joined by "; " (what Claude Code
// gives when it ran out of tries at an answer), as reason_text words it;
// "no reason given" when it has neither.
EngineError result_failure(const Json& result_line);

// Claude Code's text for a permission it was not granted, as a sentence for
// the user about the folders Plovern lets it read; other text unchanged.
std::string permission_refusal(std::string_view content);

}  // namespace plovern_lib::agent
