/*
 * Pairs plain structs with a compile-time description of each, which gives the JSON key of every
 * member, whether it must be present and the words shown to the caller. A call's JSON is read into
 * one of the argument records, whose members the functions in review.cpp pass on to the state
 * operations; what comes back is wrapped in an answer record where it is not one already. Argument
 * records are described as closed and the two answer records as open. A new member needs its field
 * line in the description too, and a new record needs its codec declared here and defined in
 * review.cpp.
 */
#pragma once

// The records of the review tools: which page of the review to return, the
// user's comments by URN, an engagement to schedule or one recorded, what
// the user made by hand by LinkedIn's id, and the replies a post's page
// shows; and the answers listing activities, responses and engagements.

#include <optional>
#include <string>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/models/activity_card.h"
#include "desktop/state/engaged.h"
#include "engagements/by_hand.h"
#include "json/describe.h"
#include "schedules/engage.h"

namespace plovern_lib::mcp {

// Each argument record refuses keys it does not declare.
struct ReviewArgs {
  // Left out and null read the same, and both keep every level. A word that is not a level fails
  // the reading of the call.
  std::optional<plovern_core::activities::Importance> importance;
  // Opaque to the caller, who passes back the `next` of the page before. When a page was cut to
  // fit, that is the id of the first card left off.
  std::optional<std::string> cursor;
  // Being unsigned, it makes -1 and 1.5 fail when read. A value that is merely too large, such as
  // 250, is read and later lowered to 100.
  std::optional<std::uint32_t> limit;
  bool operator==(const ReviewArgs&) const = default;
};

struct CommentUrnsArgs {
  // May be empty and may hold duplicates; the list is sent on unchanged in either case.
  std::vector<std::string> comment_urns;
  bool operator==(const CommentUrnsArgs&) const = default;
};

struct ScheduleEngagementArgs {
  std::string activity_id;
  // Of its parts the JSON must give `repost`, while the reaction and the comment may be left out
  // and are then sent as null.
  plovern_core::schedules::Engage engage;
  // The default serves code that builds the record itself. In JSON the field is required, so a
  // caller has to say whether to skip the queue.
  bool now = false;
  bool operator==(const ScheduleEngagementArgs&) const = default;
};

struct EngagementArgs {
  // Names one engagement, not the activity it was made on, so a caller gets it from
  // list_engagements first.
  std::string engagement_id;
  bool operator==(const EngagementArgs&) const = default;
};

struct RecordEngagementArgs {
  std::string activity_id;
  // Its `part` decides which other keys are read. A comment with no `text` key fails to be read,
  // while one whose text is blank is read and then refused by the operation as empty.
  plovern_core::engagements::ByHand made;
  bool operator==(const RecordEngagementArgs&) const = default;
};

struct ShownRepliesArgs {
  // Each reply is closed as well, so a key beyond its URN and text refuses the whole call. Replies
  // with blank text are accepted here and dropped before sending.
  std::vector<state::ShownReply> replies;
  bool operator==(const ShownRepliesArgs&) const = default;
};

struct ByHandOnActivityArgs {
  // The default counts only for records built in code, as the JSON field is required. Not every
  // kind that can be read is accepted: a reaction is read, then refused by the operation, since
  // only a post or a comment can be engaged with.
  plovern_core::activities::Kind kind = plovern_core::activities::Kind::post;
  // The bare number, not the whole URN around it.
  std::string linkedin_id;
  plovern_core::engagements::ByHand made;
  bool operator==(const ByHandOnActivityArgs&) const = default;
};

// The activities the user's comments are on, in the server's order.
struct Review {
  std::vector<models::activities::ActivityCard> activities;
  bool operator==(const Review&) const = default;
};

// One activity's engagements, in the server's order.
struct Engagements {
  std::vector<models::engagements::Engagement> engagements;
  bool operator==(const Engagements&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// The specialization stands in plovern_core::json because the template it specializes lives there.
// `closed` makes the published schema forbid other keys, so that a call with, say, a `page` key is
// refused rather than answered as though the key were not there.
template <>
inline constexpr auto description<plovern_lib::mcp::ReviewArgs> = [] {
  using T = plovern_lib::mcp::ReviewArgs;
  return record<T>(
      "plovern_lib::mcp::ReviewArgs", closed,
      "Which page of the review to return, and of which level of importance.",
      field("importance", &T::importance, optional,
            "Keeps the activities of one level only: \"high\", \"medium\" (with those not ranked) or\n"
            "\"low\". All of them when left out."),
      field("cursor", &T::cursor, optional,
            "Where the page starts: the `next` of the previous page. The first page when left out."),
      field("limit", &T::limit, optional, "How many to return, at most 100. 50 when left out."));
}();
// Lets files that include this header use the codec that review.cpp defines. It follows the
// description it belongs to, as do the others below.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ReviewArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::CommentUrnsArgs> = [] {
  using T = plovern_lib::mcp::CommentUrnsArgs;
  return record<T>("plovern_lib::mcp::CommentUrnsArgs", closed, "",
                   field("commentUrns", &T::comment_urns, required,
                         "The user's comments, by their URNs on LinkedIn, e.g.\n"
                         "\"urn:li:comment:(ugcPost:7516386688269733891,7516610787713548288)\"."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::CommentUrnsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ScheduleEngagementArgs> = [] {
  using T = plovern_lib::mcp::ScheduleEngagementArgs;
  // `now` is required though the struct gives it a default, so that sending at once or pacing is
  // the caller's stated choice.
  return record<T>(
      "plovern_lib::mcp::ScheduleEngagementArgs", closed, "",
      field("activityId", &T::activity_id, required, "The activity's id, from review or get_activity."),
      field("engage", &T::engage, required,
            "What to send: `{ \"reaction\": \"like\", \"repost\": false, \"comment\": \"Well said!\" }`."),
      field("now", &T::now, required,
            "True to send all of it at once, skipping the queue; false to pace it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ScheduleEngagementArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::EngagementArgs> = [] {
  using T = plovern_lib::mcp::EngagementArgs;
  return record<T>(
      "plovern_lib::mcp::EngagementArgs", closed, "",
      field("engagementId", &T::engagement_id, required, "The engagement's id, from list_engagements."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::EngagementArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::RecordEngagementArgs> = [] {
  using T = plovern_lib::mcp::RecordEngagementArgs;
  // The forms quoted for `made` are all that the caller is told of its keys at this point, so they
  // must follow ByHand when its parts change.
  return record<T>(
      "plovern_lib::mcp::RecordEngagementArgs", closed, "",
      field("activityId", &T::activity_id, required, "The activity's id, from review or get_activity."),
      field("made", &T::made, required,
            "What the user made, by its part: `{ \"part\": \"reaction\", \"reaction\": \"celebrate\" }`,\n"
            "`{ \"part\": \"repost\", \"urn\": null }`, `{ \"part\": \"comment\", \"text\": \"Well said!\",\n"
            "\"urn\": null }` or `{ \"part\": \"unreaction\" }`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RecordEngagementArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ShownRepliesArgs> = [] {
  using T = plovern_lib::mcp::ShownRepliesArgs;
  return record<T>(
      "plovern_lib::mcp::ShownRepliesArgs", closed, "",
      field("replies", &T::replies, required,
            "The replies others wrote that a post's page shows, each with its URN and its whole text."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ShownRepliesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ByHandOnActivityArgs> = [] {
  using T = plovern_lib::mcp::ByHandOnActivityArgs;
  // The examples show which number to take from a URN: for a comment it is the last one, not that
  // of the post before the comma.
  return record<T>(
      "plovern_lib::mcp::ByHandOnActivityArgs", closed, "",
      field("kind", &T::kind, required,
            "What the user engaged with: the lead's \"post\", or their \"comment\"."),
      field("linkedinId", &T::linkedin_id, required,
            "LinkedIn's id of it: for a post, its activity id, \"7515743575968473088\" in\n"
            "urn:li:activity:7515743575968473088; for a comment, its comment id,\n"
            "\"7516091798717480963\" in urn:li:comment:(activity:7515389700782817280,7516091798717480963)."),
      field("made", &T::made, required, "What the user made, as in record_engagement."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ByHandOnActivityArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::Review> = [] {
  using T = plovern_lib::mcp::Review;
  // Open, unlike the argument records: an answer may carry keys beyond those declared.
  // `activities` is always present, empty when there is nothing to list.
  return record<T>(
      "plovern_lib::mcp::Review", open,
      "Activities as the review shows them: those waiting for the user's review, as review returns\n"
      "them, or those the user's comments are on, as activities_for_comments does.",
      field("activities", &T::activities, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Review);
template <>
inline constexpr auto description<plovern_lib::mcp::Engagements> = [] {
  using T = plovern_lib::mcp::Engagements;
  // `required` puts `engagements` in the schema's required list, so an activity with none still
  // answers an empty list.
  return record<T>("plovern_lib::mcp::Engagements", open,
                   "What was done on an activity, as list_engagements returns it.",
                   field("engagements", &T::engagements, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Engagements);
}  // namespace plovern_core::json
