/*
 * Says when a channel's posts do best: a weekday and an hour with their figures, inside a record
 * per channel that may have none. The types build on each other from the weekday up, and their
 * JSON descriptions follow in the same order. The figures arrive computed, and the thresholds
 * named in the texts aren't applied here.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_core::insights::times {

// Goes into JSON by name, not by number. The description below pairs each value with its text, so
// a new value needs a line there too.
enum class Weekday { monday, tuesday, wednesday, thursday, friday, saturday, sunday };

struct Slot {
  Weekday weekday = Weekday::monday;
  // 0 to 23 by its description; the reader takes any u8, as the server's figure.
  std::uint8_t hour = 0;
  // A median, so a single post that did very well can't lift the hour: rates of 0.01, 0.041 and
  // 0.2 give 0.041, where their mean would be about 0.084.
  double rate = 0;
  std::uint32_t posts = 0;
  bool operator==(const Slot&) const = default;
};

struct BestTime {
  std::string channel;
  // Covers the whole channel, while the posts inside best cover one time: in the example 14 posts
  // counted, and 3 of them went out at the best time.
  std::uint32_t counted = 0;
  // Empty is a normal answer, even with posts counted, so test it before reading the slot.
  std::optional<Slot> best;
  bool operator==(const BestTime&) const = default;
};

}  // namespace plovern_core::insights::times

namespace plovern_core::json {
// A specialisation has to be declared before the first use that would instantiate the general
// template, so the parts are described before the records that hold them.
template <>
inline constexpr auto description<insights::times::Weekday> = enumeration<insights::times::Weekday>(
    "plovern_core::insights::times::Weekday", value(insights::times::Weekday::monday, "monday"),
    value(insights::times::Weekday::tuesday, "tuesday"), value(insights::times::Weekday::wednesday, "wednesday"),
    value(insights::times::Weekday::thursday, "thursday"), value(insights::times::Weekday::friday, "friday"),
    value(insights::times::Weekday::saturday, "saturday"), value(insights::times::Weekday::sunday, "sunday"));
PLOVERN_JSON_CODEC_DECLARE(insights::times::Weekday);

template <>
inline constexpr auto description<insights::times::Slot> = record<insights::times::Slot>(
    "plovern_core::insights::times::Slot", closed.exact_array_form(),
    "A weekday and an hour, with the median rate of its posts and how many there were.",
    field("weekday", &insights::times::Slot::weekday, required),
    field("hour", &insights::times::Slot::hour, required, "From 0 to 23: 9 is 9:00 to 9:59."),
    field("rate", &insights::times::Slot::rate, required), field("posts", &insights::times::Slot::posts, required));
PLOVERN_JSON_CODEC_DECLARE(insights::times::Slot);

template <>
inline constexpr auto description<insights::times::BestTime> = record<insights::times::BestTime>(
    "plovern_core::insights::times::BestTime", closed.exact_array_form(),
    "A channel's best time, or none yet. In JSON:\n\n"
    "```json\n"
    "{ \"channel\": \"linkedin-Tz9W5i6ZYG\", \"counted\": 14,\n"
    "  \"best\": { \"weekday\": \"tuesday\", \"hour\": 9, \"rate\": 0.041, \"posts\": 3 } }\n"
    "```",
    field("channel", &insights::times::BestTime::channel, required),
    field("counted", &insights::times::BestTime::counted, required,
          "How many of its posts counted: a week old or more, with a rate."),
    field("best", &insights::times::BestTime::best, optional,
          "Its best time; none while it has fewer than 10 counted posts, or no time with 3."));
PLOVERN_JSON_CODEC_DECLARE(insights::times::BestTime);
}  // namespace plovern_core::json
