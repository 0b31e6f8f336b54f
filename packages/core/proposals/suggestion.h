#pragma once

#include <string>

#include "engagements/reaction.h"
#include "json/describe.h"
#include "proposals/action.h"

namespace plovern_core::proposals {

// What Claude suggests for a lead's post: the reaction, at most one thing
// more, and why, in one line. A reply has none.
struct Suggestion {
  engagements::Reaction reaction = engagements::Reaction::like;
  Action action = Action::none;
  std::string reason;
  bool operator==(const Suggestion&) const = default;
};

}  // namespace plovern_core::proposals

namespace plovern_core::json {
template <>
inline constexpr auto description<proposals::Suggestion> = record<proposals::Suggestion>(
    "plovern_core::proposals::Suggestion", closed,
    "What is suggested for a lead's post: the reaction, then nothing more, a repost or a comment,\n"
    "and why, in one line for the user.",
    field("reaction", &proposals::Suggestion::reaction, required),
    field("action", &proposals::Suggestion::action, required),
    field("reason", &proposals::Suggestion::reason, required));
}  // namespace plovern_core::json
