/*
 * Defines the three things an engagement can be as a variant, and gives their JSON form, tagged by
 * `part`. React and Comment have record descriptions, which the union's description refers to;
 * Repost has no data and is entered as a unit. The descriptions are open, so keys they don't know
 * are skipped when reading.
 */
#pragma once

#include <string>
#include <variant>

#include "engagements/reaction.h"
#include "json/describe.h"

namespace plovern_core::engagements {

namespace parts {
struct React {
  // `like` is the value of a default-built object only: in JSON a reaction without this field is
  // refused.
  Reaction reaction = Reaction::like;
  bool operator==(const React&) const = default;
};
// Has no fields, so two reposts always compare equal and only the tag is written.
struct Repost {
  bool operator==(const Repost&) const = default;
};
struct Comment {
  std::string text;
  bool operator==(const Comment&) const = default;
};
}  // namespace parts

// What an engagement is, with what it carries; what a schedule sends, too.
struct Content : std::variant<parts::React, parts::Repost, parts::Comment> {
  using variant::variant;
};

}  // namespace plovern_core::engagements

namespace plovern_core::json {
template <>
inline constexpr auto description<engagements::parts::React> =
    record<engagements::parts::React>("plovern_core::engagements::React", open, "",
                                      field("reaction", &engagements::parts::React::reaction, required));
PLOVERN_JSON_CODEC_DECLARE(engagements::parts::React);
template <>
inline constexpr auto description<engagements::parts::Comment> =
    record<engagements::parts::Comment>("plovern_core::engagements::Comment", open, "",
                                        field("text", &engagements::parts::Comment::text, required));
PLOVERN_JSON_CODEC_DECLARE(engagements::parts::Comment);
// The tag of React is `reaction`, the same word as its field, so a reaction is written as
// `{"part":"reaction","reaction":"like"}`.
template <>
inline constexpr auto description<engagements::Content> = tagged_union<engagements::Content>(
    "plovern_core::engagements::Content", "part", open,
    "What an engagement is, with what it carries; what a schedule sends, too. In JSON, tagged by its\n"
    "part:\n\n"
    "```json\n"
    "{ \"part\": \"reaction\", \"reaction\": \"like\" }\n"
    "{ \"part\": \"repost\" }\n"
    "{ \"part\": \"comment\", \"text\": \"Well said!\" }\n"
    "```",
    variant<engagements::parts::React>("reaction"), unit<engagements::parts::Repost>("repost"),
    variant<engagements::parts::Comment>("comment"));
PLOVERN_JSON_CODEC_DECLARE(engagements::Content);
}  // namespace plovern_core::json
