/*
 * Plain records for a strategy's voice, each followed by the table that ties its members to JSON
 * keys. The structs know nothing of JSON: the descriptions point at their members, and the codecs
 * declared beside them are compiled in voice.cpp. Voice holds the other three records, so a change
 * to one of them also changes what a voice compares as and looks like in JSON.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::strategy::voice {

// The two optional members can tell "not given" from an empty text; `is` cannot, so an empty
// string is its only blank state.
struct Trait {
  std::string is;
  std::optional<std::string> is_not;
  std::optional<std::string> example;
  bool operator==(const Trait&) const = default;
};

// Four scales; positive leans to the scale's first word. 0 is a set value,
// the middle; values outside -2..+2 are kept as given.
struct Tone {
  std::optional<std::int8_t> serious;
  std::optional<std::int8_t> formal;
  std::optional<std::int8_t> respectful;
  std::optional<std::int8_t> matter_of_fact;
  // Compares the optionals themselves, so a scale not set differs from one set to 0.
  bool operator==(const Tone&) const = default;
};

struct Situation {
  std::string when;
  std::string how;
  bool operator==(const Situation&) const = default;
};

// Both lists compare in order: the same traits in another order make a different voice. The
// vectors themselves carry no limit on length.
struct Voice {
  std::vector<Trait> traits;
  Tone tone;
  std::vector<Situation> situations;
  bool operator==(const Voice&) const = default;
};

}  // namespace plovern_core::strategy::voice

namespace plovern_core::json {
namespace voice_ = strategy::voice;

// The quoted keys are the JSON contract and need not match the C++ names: `is_not` is written as
// "isNot". Renaming a member leaves stored JSON alone, while renaming a key does not.
template <>
inline constexpr auto description<voice_::Trait> = record<voice_::Trait>(
    "plovern_core::strategy::voice::Trait", closed,
    "A trait, as what it is and is not, shown on a real sentence. In JSON:\n"
    "\n"
    "```json\n"
    "{ \"is\": \"plain-spoken\", \"isNot\": \"blunt\",\n"
    "  \"example\": \"The fine is EGP 10,000. Here's how to avoid it.\" }\n"
    "```",
    field("is", &voice_::Trait::is, defaulted), field("isNot", &voice_::Trait::is_not, defaulted),
    field("example", &voice_::Trait::example, defaulted));
// Pairs with the PLOVERN_JSON_CODEC line for the same type in voice.cpp; a record added here needs
// both.
PLOVERN_JSON_CODEC_DECLARE(voice_::Trait);

template <>
inline constexpr auto description<voice_::Tone> = record<voice_::Tone>(
    "plovern_core::strategy::voice::Tone", closed,
    "The tone on four scales, each from \u22122 to +2, toward the scale's first word\n"
    "when positive: `serious` +2 is most serious, \u22122 most funny. `None` for a scale not set. In\n"
    "JSON: `{ \"serious\": 1, \"formal\": 0, \"respectful\": 1, \"matterOfFact\": 1 }`.",
    field("serious", &voice_::Tone::serious, defaulted, "Serious (+) or funny (\u2212)."),
    field("formal", &voice_::Tone::formal, defaulted, "Formal (+) or casual (\u2212)."),
    field("respectful", &voice_::Tone::respectful, defaulted, "Respectful (+) or irreverent (\u2212)."),
    field("matterOfFact", &voice_::Tone::matter_of_fact, defaulted,
          "Matter-of-fact (+) or enthusiastic (\u2212)."));
PLOVERN_JSON_CODEC_DECLARE(voice_::Tone);

template <>
inline constexpr auto description<voice_::Situation> = record<voice_::Situation>(
    "plovern_core::strategy::voice::Situation", closed,
    "How the tone shifts in a situation. In JSON:\n"
    "`{ \"when\": \"an outage\", \"how\": \"Own it first; no jokes.\" }`.",
    field("when", &voice_::Situation::when, defaulted), field("how", &voice_::Situation::how, defaulted));
PLOVERN_JSON_CODEC_DECLARE(voice_::Situation);

// Comes after the descriptions of its parts, since a specialization must be declared before
// anything instantiates it.
template <>
inline constexpr auto description<voice_::Voice> = record<voice_::Voice>(
    "plovern_core::strategy::voice::Voice", closed,
    "How a strategy sounds: its traits, its tone, and how the tone shifts.",
    field("traits", &voice_::Voice::traits, defaulted, "Up to 4 for the org, 3 for a member."),
    field("tone", &voice_::Voice::tone, defaulted),
    field("situations", &voice_::Voice::situations, defaulted, "Up to 6."));
PLOVERN_JSON_CODEC_DECLARE(voice_::Voice);

}  // namespace plovern_core::json
