/*
 * Defines what the feed tools take and give as structs, each followed by a description that maps
 * its members to JSON keys and by a codec declaration. The descriptions also hold the wording a
 * caller reads, including defaults and limits that the structs themselves do not apply. A change
 * to a default therefore has to be made both in the code that applies it and in the text here.
 */
#pragma once

// The argument and result records of the activity feed tools. The argument
// records refuse other keys; null counts as left out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "activities/activity_kinds.h"
#include "json/describe.h"
#include "json/json.h"

namespace plovern_lib::mcp {

// Holds the filters as they were asked. `limit` may be 0 or 500 here and is brought into 1 to 100
// only when the page is requested. `cursor` continues a listing only with the same filters that
// produced it.
struct ActivityArgs {
  std::optional<plovern_core::activities::Kind> kind;
  std::optional<std::vector<std::string>> lead_ids;
  std::optional<plovern_core::activities::Importance> importance;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const ActivityArgs&) const = default;
};

// Has no importance member, and its description is closed, so a call that sends `importance` is
// refused instead of being counted without the filter.
struct CountActivityArgs {
  std::optional<plovern_core::activities::Kind> kind;
  std::optional<std::vector<std::string>> lead_ids;
  bool operator==(const CountActivityArgs&) const = default;
};

// The collector's item for one activity, passed on as the server keeps it.
struct Item {
  // Kept as raw JSON because its shape is the collector's: an object, an array or a bare text
  // passes through unchanged. Wrapping it under `item` makes the answer an object in each case.
  plovern_core::json::Json item;
  bool operator==(const Item&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ActivityArgs> = [] {
  using T = plovern_lib::mcp::ActivityArgs;
  // The member lead_ids travels as `leadIds`; the key given here is the one callers must use. The
  // 100 and 50 in the text have to agree with page_limit.
  return record<T>(
      "plovern_lib::mcp::ActivityArgs", closed, "",
      field("kind", &T::kind, optional, "Only this kind: \"post\" or \"comment\". Every kind when left out."),
      field("leadIds", &T::lead_ids, optional,
            "Only these leads' activity, by lead id. Every lead's when left out or empty."),
      field("importance", &T::importance, optional,
            "Only this level of importance: \"high\", \"medium\" (with those not ranked) or \"low\". Every\n"
            "level when left out."),
      field("cursor", &T::cursor, optional,
            "Where the page starts: the `next` of the previous page. The newest first when left out."),
      field("limit", &T::limit, optional, "How many activities to return, at most 100. 50 when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ActivityArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::CountActivityArgs> = [] {
  using T = plovern_lib::mcp::CountActivityArgs;
  return record<T>(
      "plovern_lib::mcp::CountActivityArgs", closed, "Which part of the activity feed to count.",
      field("kind", &T::kind, optional, "Only this kind: \"post\" or \"comment\". Every kind when left out."),
      field("leadIds", &T::lead_ids, optional,
            "Only these leads' activity, by lead id. Every lead's when left out or empty."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::CountActivityArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::Item> = [] {
  using T = plovern_lib::mcp::Item;
  // Open, where the argument records are closed: this one describes an answer, not input to be
  // held to a list of keys.
  return record<T>(
      "plovern_lib::mcp::Item", open, "",
      field("item", &T::item, required,
            "Everything the Apify actor returned for the activity: engagement counts, images, the\n"
            "author's headline, the post it was on."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Item);
}  // namespace plovern_core::json
