/*
 * Holds the numbers that decide a lead's stage as plain structs and describes their JSON form
 * beside them. The descriptions give the keys, their texts and the order of the fields, and
 * rule.cpp compiles the codecs declared here. The two inner records come before the outer one that
 * nests them. No range is set for a number, so zero is accepted too.
 */
#pragma once

#include <cstdint>

#include "json/describe.h"

namespace plovern_core::stages::rule {

// A default-constructed value is all zeros; the numbers 30, 2 and 3 come from StageRule::DEFAULT.
struct WarmRule {
  std::uint32_t window_days = 0;
  std::uint32_t signals = 0;
  std::uint32_t comments = 0;
  bool operator==(const WarmRule&) const = default;
};

struct ColdRule {
  std::uint32_t comments = 0;
  std::uint32_t silence_days = 0;
  bool operator==(const ColdRule&) const = default;
};

// The organisation's six numbers that decide its leads' stages.
struct StageRule {
  WarmRule warm;
  ColdRule cold;
  std::uint32_t invite_days = 0;
  bool operator==(const StageRule&) const = default;

  // What an organisation's settings hold when they name no rule of their own.
  static const StageRule DEFAULT;
};

// Defined outside the class because StageRule is still incomplete inside its own braces, where a
// constexpr member of its own type is not allowed. Being inline, it can sit in a header that
// several files include.
inline constexpr StageRule StageRule::DEFAULT{
    .warm = {.window_days = 30, .signals = 2, .comments = 3},
    .cold = {.comments = 5, .silence_days = 45},
    .invite_days = 30,
};

}  // namespace plovern_core::stages::rule

namespace plovern_core::json {
// The order of the fields is part of the format, since a record also reads from an array: [30,2,3]
// gives window_days 30, signals 2 and comments 3. As the record is closed, a key not listed here
// is refused.
template <>
inline constexpr auto description<stages::rule::WarmRule> = record<stages::rule::WarmRule>(
    "plovern_core::stages::rule::WarmRule", closed,
    "When a lead is warm: within the last `window_days`, either they replied and came back (a\n"
    "reply, and `signals` signals in all), or they noticed sustained effort (a signal, after\n"
    "`comments` comments by the owner).",
    field("windowDays", &stages::rule::WarmRule::window_days, required,
          "How far back signals and comments count, in days: 30, as most leads post once or twice\n"
          "a month, so a week holds too few chances to answer."),
    field("signals", &stages::rule::WarmRule::signals, required,
          "The signals, a reply among them, that make a lead warm: 2, such as a reply and a reaction."),
    field("comments", &stages::rule::WarmRule::comments, required,
          "The owner's comments that, with one signal, make a lead warm: 3."));
PLOVERN_JSON_CODEC_DECLARE(stages::rule::WarmRule);

template <>
inline constexpr auto description<stages::rule::ColdRule> = record<stages::rule::ColdRule>(
    "plovern_core::stages::rule::ColdRule", closed,
    "When a lead is cold for its silence: the owner commented `comments` times since its last\n"
    "signal, and `silence_days` have passed since that signal (or, with none ever, since the first\n"
    "of those comments).",
    field("comments", &stages::rule::ColdRule::comments, required,
          "The owner's comments with no signal after them that a lead can go cold after: 5."),
    field("silenceDays", &stages::rule::ColdRule::silence_days, required,
          "The days of silence, after those comments began, before it is cold: 45."));
PLOVERN_JSON_CODEC_DECLARE(stages::rule::ColdRule);

// The JSON sample and the numbers in the field texts are written by hand, so a change to DEFAULT
// has to be repeated in them.
template <>
inline constexpr auto description<stages::rule::StageRule> = record<stages::rule::StageRule>(
    "plovern_core::stages::rule::StageRule", closed,
    "The org's numbers for the stages, six in all. In JSON, as [`StageRule::DEFAULT`]:\n\n"
    "```json\n"
    "{ \"warm\": { \"windowDays\": 30, \"signals\": 2, \"comments\": 3 },\n"
    "  \"cold\": { \"comments\": 5, \"silenceDays\": 45 },\n"
    "  \"inviteDays\": 30 }\n"
    "```",
    field("warm", &stages::rule::StageRule::warm, required), field("cold", &stages::rule::StageRule::cold, required),
    field("inviteDays", &stages::rule::StageRule::invite_days, required,
          "Days an invitation may stay pending before the lead is cold: 30."));
PLOVERN_JSON_CODEC_DECLARE(stages::rule::StageRule);
}  // namespace plovern_core::json
