/*
 * Gives each LinkedIn reaction its lower-case JSON word, in one table held at compile time, for
 * the codec that reaction.cpp defines.
 */
#pragma once

#include "json/describe.h"

namespace plovern_core::engagements {

// The kinds of LinkedIn reaction the system gives or records.
enum class Reaction { like, celebrate, support, love, insightful, funny };

}  // namespace plovern_core::engagements

namespace plovern_core::json {
// An enumerator added above needs its value(...) pair here too, since the pairs are written out by
// hand.
template <>
inline constexpr auto description<engagements::Reaction> = enumeration<engagements::Reaction>(
    "plovern_core::engagements::Reaction", value(engagements::Reaction::like, "like"),
    value(engagements::Reaction::celebrate, "celebrate"), value(engagements::Reaction::support, "support"),
    value(engagements::Reaction::love, "love"), value(engagements::Reaction::insightful, "insightful"),
    value(engagements::Reaction::funny, "funny"));
PLOVERN_JSON_CODEC_DECLARE(engagements::Reaction);
}  // namespace plovern_core::json
