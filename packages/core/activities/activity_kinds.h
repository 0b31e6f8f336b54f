#pragma once

#include "json/describe.h"

namespace plovern_core::activities {

// What a lead did on LinkedIn: a post of their own, a comment, or a reaction.
enum class Kind { post, comment, reaction };

// How much an activity matters to the user, judged with its proposal.
enum class Importance { high, medium, low };

}  // namespace plovern_core::activities

namespace plovern_core::json {
template <>
inline constexpr auto description<activities::Kind> = [] {
  using E = activities::Kind;
  return enumeration<E>("plovern_core::activities::Kind", value(E::post, "post"),
                        value(E::comment, "comment"), value(E::reaction, "reaction"));
}();
PLOVERN_JSON_CODEC_DECLARE(activities::Kind);
template <>
inline constexpr auto description<activities::Importance> = [] {
  using E = activities::Importance;
  return enumeration<E>("plovern_core::activities::Importance", value(E::high, "high"),
                        value(E::medium, "medium"), value(E::low, "low"));
}();
PLOVERN_JSON_CODEC_DECLARE(activities::Importance);
}  // namespace plovern_core::json
