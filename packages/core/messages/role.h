#pragma once

// Who or what a chat message is, where a tool call stands, and what a
// compaction of the agent's context freed.

#include <cstdint>

#include "json/describe.h"

namespace plovern_core::messages {

// A `tool` message's text is the tool's name and it carries a ToolStatus; a
// `compaction` message's text is the summary and it carries a Compacted.
enum class Role { user, claude, error, tool, compaction };

enum class ToolStatus { running, done, failed };

struct Compacted {
  std::uint32_t before = 0;  // tokens the chat held before
  std::uint32_t after = 0;   // tokens its summary holds
  bool operator==(const Compacted&) const = default;
};

}  // namespace plovern_core::messages

namespace plovern_core::json {
template <>
inline constexpr auto description<messages::Role> = enumeration<messages::Role>(
    "plovern_core::messages::Role", value(messages::Role::user, "user"), value(messages::Role::claude, "claude"),
    value(messages::Role::error, "error"), value(messages::Role::tool, "tool"),
    value(messages::Role::compaction, "compaction"));
PLOVERN_JSON_CODEC_DECLARE(messages::Role);
template <>
inline constexpr auto description<messages::ToolStatus> = enumeration<messages::ToolStatus>(
    "plovern_core::messages::ToolStatus", value(messages::ToolStatus::running, "running"),
    value(messages::ToolStatus::done, "done"), value(messages::ToolStatus::failed, "failed"));
PLOVERN_JSON_CODEC_DECLARE(messages::ToolStatus);
template <>
inline constexpr auto description<messages::Compacted> = record<messages::Compacted>(
    "plovern_core::messages::Compacted", closed,
    "How much of the agent's context a compaction freed: the tokens the chat held before it, and\n"
    "what its summary holds after. In JSON: `{ \"before\": 26666, \"after\": 6760 }`, shown as\n"
    "\"26.7k → 6.8k tokens\".",
    field("before", &messages::Compacted::before, required), field("after", &messages::Compacted::after, required));
PLOVERN_JSON_CODEC_DECLARE(messages::Compacted);
}  // namespace plovern_core::json
