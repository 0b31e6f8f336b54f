/*
 * Carries one piece of advice on a lead's post, namely a reaction, one further action and the
 * reason, together with its closed JSON description.
 */
#pragma once

#include <string>

#include "engagements/reaction.h"
#include "json/describe.h"
#include "proposals/action.h"

namespace plovern_core::proposals {

// What Claude suggests for a lead's post: the reaction, at most one thing
// more, and why, in one line. A reply has none.
struct Suggestion {
  // These defaults hold only until a value is read: all three fields are required in JSON, so a
  // suggestion without its action is refused, not taken as `none`.
  engagements::Reaction reaction = engagements::Reaction::like;
  Action action = Action::none;
  std::string reason;
  bool operator==(const Suggestion&) const = default;
};

}  // namespace plovern_core::proposals

namespace plovern_core::json {
// The limit of one thing more is kept by the type: `action` is a single enum value, so a repost
// and a comment can't both be suggested.
template <>
inline constexpr auto description<proposals::Suggestion> = record<proposals::Suggestion>(
    "plovern_core::proposals::Suggestion", closed,
    "What Claude suggests doing with a lead's post, and why in a line for the user: always a\n"
    "reaction, then at most one thing more. Closed, so nothing else rides along:\n\n"
    "```json\n"
    "{ \"reaction\": \"celebrate\", \"action\": \"none\", \"reason\": \"A milestone to cheer.\" }\n"
    "{ \"reaction\": \"like\", \"action\": \"repost\", \"reason\": \"Useful to your audience.\" }\n"
    "{ \"reaction\": \"insightful\", \"action\": \"comment\", \"reason\": \"Asks a question you can "
    "answer.\" }\n"
    "```\n\n"
    "A reply has none: it is only ever answered.",
    field("reaction", &proposals::Suggestion::reaction, required),
    field("action", &proposals::Suggestion::action, required),
    field("reason", &proposals::Suggestion::reason, required));
PLOVERN_JSON_CODEC_DECLARE(proposals::Suggestion);
}  // namespace plovern_core::json
