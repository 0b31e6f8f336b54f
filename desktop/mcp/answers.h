#pragma once

// The answers many tools share: `Done`, one sentence saying what a tool that
// changes something did, `Removed`, whether a removal found its item, and
// `Changed`, whether a removal, a retry or a change matched anything.

#include <string>

#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

struct Done {
  std::string message;
  bool operator==(const Done&) const = default;
};

struct Removed {
  bool removed = false;
  bool operator==(const Removed&) const = default;
};

// A removal's answer: whether it found its item, or the failure's sentence.
Result<Removed> removed_answer(Result<bool> removed);

struct Changed {
  bool changed = false;
  bool operator==(const Changed&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::Done> = [] {
  using T = plovern_lib::mcp::Done;
  return record<T>("plovern_lib::mcp::Done", open, "", field("message", &T::message, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Done);
template <>
inline constexpr auto description<plovern_lib::mcp::Removed> = [] {
  using T = plovern_lib::mcp::Removed;
  return record<T>("plovern_lib::mcp::Removed", open, "",
                   field("removed", &T::removed, required,
                         "False when nothing matched: no lead on the list, or no profile on the blocklist."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Removed);
template <>
inline constexpr auto description<plovern_lib::mcp::Changed> = [] {
  using T = plovern_lib::mcp::Changed;
  return record<T>(
      "plovern_lib::mcp::Changed", open, "",
      field("changed", &T::changed, required,
            "False when nothing matched: the proposal was not in a state that allows it, or the id\n"
            "is unknown."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Changed);
}  // namespace plovern_core::json
