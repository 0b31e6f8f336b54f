/*
 * Declares what a client must send to define, edit, rank or remove activity tags and to override
 * one activity's importance or tags. The structs carry the values to the handlers in tags.cpp; the
 * descriptions below them give the JSON keys, the required marks and the text the client reads.
 * Tags are picked by id where a tag itself is edited, ranked or removed, but by name where they
 * are put on an activity. The codecs declared here are defined in tags.cpp.
 */
#pragma once

// The argument records of the activity tag tools and of the two tools that
// set one activity's importance or tags by hand. Each refuses other keys.

#include <string>
#include <vector>

#include "activities/activity_kinds.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// Shares its short name with the record in the nested tagging namespace, which also has an id and
// a subject. Code inside that namespace finds the nested one first.
struct TagArgs {
  std::string name;
  std::string description;
  bool operator==(const TagArgs&) const = default;
};

struct TagEditArgs {
  std::string tag_id;
  std::string name;
  std::string description;
  bool operator==(const TagEditArgs&) const = default;
};

// Position carries the meaning: the first id ranks highest. An empty list is a valid request that
// unranks the tags, not a missing argument.
struct PriorityTagsArgs {
  std::vector<std::string> tag_ids;
  bool operator==(const PriorityTagsArgs&) const = default;
};

struct TagIdArgs {
  std::string tag_id;
  bool operator==(const TagIdArgs&) const = default;
};

struct ActivityImportanceArgs {
  std::string activity_id;
  // Medium is a starting value for C++ code. The JSON key is required, so a call cannot fall back
  // to it by silence.
  plovern_core::activities::Importance importance = plovern_core::activities::Importance::medium;
  bool operator==(const ActivityImportanceArgs&) const = default;
};

// The list is the final state and not a change to it. For an activity with "Funding", adding "Job
// post" means sending both names; sending "Job post" alone drops "Funding".
struct ActivityTagsArgs {
  std::string activity_id;
  std::vector<std::string> tags;
  bool operator==(const ActivityTagsArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::TagArgs> = [] {
  using T = plovern_lib::mcp::TagArgs;
  // Closed makes a stray key an error: sending `priority` along is refused with a message that
  // names `name` and `description` as the expected keys.
  return record<T>(
      "plovern_lib::mcp::TagArgs", closed, "",
      field("name", &T::name, required,
            "A short label, at most 40 characters, unique whatever its case: \"Job post\"."),
      field("description", &T::description, required,
            "What an activity must be about to get it, which the app's AI engine follows: \"A lead's\n"
            "company hiring, or a job they share; not a post about hiring in general\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::TagArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::TagEditArgs> = [] {
  using T = plovern_lib::mcp::TagEditArgs;
  // The key tagId fills tag_id; the two spellings are independent, so a member can be renamed
  // without changing what clients send.
  return record<T>("plovern_lib::mcp::TagEditArgs", closed, "",
                   field("tagId", &T::tag_id, required, "The tag's id, from list_tags."),
                   field("name", &T::name, required, "Its name, new or as it was."),
                   field("description", &T::description, required, "Its description, new or as it was."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::TagEditArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::PriorityTagsArgs> = [] {
  using T = plovern_lib::mcp::PriorityTagsArgs;
  // Required although an empty list is allowed: clearing the ranking has to be asked for with [],
  // so that a forgotten key cannot do it.
  return record<T>(
      "plovern_lib::mcp::PriorityTagsArgs", closed, "",
      field("tagIds", &T::tag_ids, required,
            "The ids of the tags to rank, from list_tags, the one the user cares about most first.\n"
            "Every tag left out is unranked; an empty list unranks them all."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::PriorityTagsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::TagIdArgs> = [] {
  using T = plovern_lib::mcp::TagIdArgs;
  return record<T>("plovern_lib::mcp::TagIdArgs", closed, "",
                   field("tagId", &T::tag_id, required, "The tag's id, from list_tags."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::TagIdArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ActivityImportanceArgs> = [] {
  using T = plovern_lib::mcp::ActivityImportanceArgs;
  return record<T>(
      "plovern_lib::mcp::ActivityImportanceArgs", closed, "",
      field("activityId", &T::activity_id, required, "The activity's id, from review or get_activity."),
      field("importance", &T::importance, required, "How much it matters: \"high\", \"medium\" or \"low\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ActivityImportanceArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ActivityTagsArgs> = [] {
  using T = plovern_lib::mcp::ActivityTagsArgs;
  // Required for the same reason as tagIds: leaving the key out must not strip the activity of its
  // tags.
  return record<T>(
      "plovern_lib::mcp::ActivityTagsArgs", closed, "",
      field("activityId", &T::activity_id, required, "The activity's id, from review or get_activity."),
      field("tags", &T::tags, required,
            "The names of every tag it should have, from list_tags, whatever their case; [] for none."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ActivityTagsArgs);
}  // namespace plovern_core::json
