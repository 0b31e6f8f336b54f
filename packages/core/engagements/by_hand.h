/*
 * Models one action as a variant whose active alternative tells its kind, and describes how that
 * is read and written as JSON. Each alternative that carries data has a record description, and
 * the union's description joins them under the `part` tag. The codecs are declared here and
 * expanded in by_hand.cpp, so a new alternative with data needs its struct, its description, an
 * entry in the union and a line there.
 */
#pragma once

// One thing the user made by hand on LinkedIn on a lead's post or comment,
// as the Chrome extension saw it, or as the user or the agent said.

#include <optional>
#include <string>
#include <variant>

#include "engagements/reaction.h"
#include "json/describe.h"

namespace plovern_core::engagements {

namespace made {
struct Reaction {
  // The enum is qualified because inside this struct plain `Reaction` names the struct itself.
  // `like` is only what a default-built object holds; JSON has to give the field.
  engagements::Reaction reaction = engagements::Reaction::like;
  bool operator==(const Reaction&) const = default;
};
// Carries nothing, so any two are equal. It has no record description and enters the union as a
// `unit`.
struct Unreaction {
  bool operator==(const Unreaction&) const = default;
};
struct Repost {
  // Empty when the post's identifier isn't known.
  std::optional<std::string> urn;
  bool operator==(const Repost&) const = default;
};
// The text is required in JSON, while `urn` may be null, as in the example of the union's
// description.
struct Comment {
  std::string text;
  std::optional<std::string> urn;
  bool operator==(const Comment&) const = default;
};
}  // namespace made

// Its alternatives' order is the part's position (reaction 0 .. comment 3).
struct ByHand : std::variant<made::Reaction, made::Unreaction, made::Repost, made::Comment> {
  using variant::variant;
};

}  // namespace plovern_core::engagements

namespace plovern_core::json {
// The record's own text is left empty here and for the two records below; the union's entries say
// what each part means.
template <>
inline constexpr auto description<engagements::made::Reaction> =
    record<engagements::made::Reaction>("plovern_core::engagements::made::Reaction", closed, "",
                                        field("reaction", &engagements::made::Reaction::reaction, required));
PLOVERN_JSON_CODEC_DECLARE(engagements::made::Reaction);
template <>
inline constexpr auto description<engagements::made::Repost> =
    record<engagements::made::Repost>("plovern_core::engagements::made::Repost", closed, "",
                                      field("urn", &engagements::made::Repost::urn, optional));
PLOVERN_JSON_CODEC_DECLARE(engagements::made::Repost);
template <>
inline constexpr auto description<engagements::made::Comment> =
    record<engagements::made::Comment>("plovern_core::engagements::made::Comment", closed, "",
                                       field("text", &engagements::made::Comment::text, required),
                                       field("urn", &engagements::made::Comment::urn, optional));
PLOVERN_JSON_CODEC_DECLARE(engagements::made::Comment);
// Stands after the records it refers to, and lists the parts in the order of the variant's
// alternatives.
template <>
inline constexpr auto description<engagements::ByHand> = tagged_union<engagements::ByHand>(
    "plovern_core::engagements::ByHand", "part", closed,
    "One thing the user made by hand on LinkedIn on a lead's post or comment, as the Chrome\n"
    "extension saw it, or as they or Claude said. In JSON, tagged by its `part`:\n\n"
    "```json\n"
    "{ \"part\": \"reaction\", \"reaction\": \"celebrate\" }\n"
    "{ \"part\": \"repost\", \"urn\": \"urn:li:share:7350000000000000000\" }\n"
    "{ \"part\": \"comment\", \"text\": \"Well said!\", \"urn\": null }\n"
    "{ \"part\": \"unreaction\" }\n"
    "```",
    variant<engagements::made::Reaction>("reaction",
                                         "Reacted to the lead's post, in place of any reaction before."),
    unit<engagements::made::Unreaction>("unreaction", "Took back their reaction to the lead's post.")
        .lenient(),
    variant<engagements::made::Repost>(
        "repost", "Reposted the lead's post, as the post `urn` on LinkedIn when it was seen."),
    variant<engagements::made::Comment>(
        "comment",
        "Commented on the lead's post, or replied to their comment, with `text`, as the comment\n"
        "`urn` on LinkedIn when it was seen."));
PLOVERN_JSON_CODEC_DECLARE(engagements::ByHand);
}  // namespace plovern_core::json
