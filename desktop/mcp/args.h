#pragma once

// Argument records several tools share: one activity by its id, and which
// page of a list paged by cursor to return.

#include <cstdint>
#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_lib::mcp {

// Refuses other keys.
struct ActivityItemArgs {
  std::string activity_id;
  bool operator==(const ActivityItemArgs&) const = default;
};

// Refuses other keys; `cursor` is the `next` of the page before, sent as
// `from`.
struct CursorArgs {
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const CursorArgs&) const = default;
};

// A page size as asked: 50 when left out, 0 counts as 1, above 100 as 100.
inline constexpr std::uint32_t default_page_limit = 50;
constexpr std::uint32_t page_limit(std::optional<std::uint32_t> limit) {
  const std::uint32_t asked = limit.value_or(default_page_limit);
  return asked == 0 ? 1 : asked > 100 ? 100 : asked;
}

namespace texts {
inline constexpr const char* cursor =
    "Where the page starts: the `next` of the previous page. The first page when left out.";
inline constexpr const char* limit = "How many to return, at most 100. 50 when left out.";
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ActivityItemArgs> = [] {
  using T = plovern_lib::mcp::ActivityItemArgs;
  return record<T>("plovern_lib::mcp::ActivityItemArgs", closed, "",
                   field("activityId", &T::activity_id, required, "The activity's id, from get_activity."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ActivityItemArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::CursorArgs> = [] {
  using T = plovern_lib::mcp::CursorArgs;
  return record<T>("plovern_lib::mcp::CursorArgs", closed, "Which page of a list paged by cursor to return.",
                   field("cursor", &T::cursor, optional, plovern_lib::mcp::texts::cursor),
                   field("limit", &T::limit, optional, plovern_lib::mcp::texts::limit));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::CursorArgs);
}  // namespace plovern_core::json
