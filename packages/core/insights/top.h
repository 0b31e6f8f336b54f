/*
 * Holds two rankings of the period's publications, one by interactions and one by rate, with their
 * JSON descriptions. Both lists share one element type, so a publication that stands in both has
 * its figures in each. By its description the second takes only publications with counted
 * impressions, so the lists can differ in length and content as well as in order.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::insights::top {

// One publication, all its channels' figures added together.
struct Ranked {
  std::string id;
  std::string title;
  // Channels can send the same publication at different times, and the earliest counts: 9:00 on
  // one and 11:00 on another give 9:00.
  std::int64_t at = 0;
  std::uint64_t interactions = 0;
  // Empty when no channel of the publication counts them, which is not the same as a counted 0.
  std::optional<std::uint64_t> impressions;
  // Don't recompute this from the two members above: interactions cover every channel, the rate
  // only those that count impressions. In the example 78 / 1200 would give 0.065, but the rate is
  // 0.038, so about 46 of the 78 interactions came from such channels.
  std::optional<double> rate;
  bool operator==(const Ranked&) const = default;
};

struct Top {
  std::vector<Ranked> by_interactions;
  std::vector<Ranked> by_rate;
  bool operator==(const Top&) const = default;
};

}  // namespace plovern_core::insights::top

namespace plovern_core::json {
template <>
inline constexpr auto description<insights::top::Ranked> = record<insights::top::Ranked>(
    "plovern_core::insights::top::Ranked", closed.exact_array_form(), "A publication, all its channels' figures together.",
    field("id", &insights::top::Ranked::id, required, "Publora's post group id."),
    field("title", &insights::top::Ranked::title, required, "Its first line, cut at 100 characters."),
    field("at", &insights::top::Ranked::at, required, "When it went out, in milliseconds: its earliest channel's."),
    field("interactions", &insights::top::Ranked::interactions, required, "What people did on it, on every channel."),
    field("impressions", &insights::top::Ranked::impressions, optional,
          "How many times it was shown where counted; none where none is."),
    field("rate", &insights::top::Ranked::rate, optional,
          "The interactions on the channels counting impressions, over those impressions."));
PLOVERN_JSON_CODEC_DECLARE(insights::top::Ranked);

template <>
inline constexpr auto description<insights::top::Top> = record<insights::top::Top>(
    "plovern_core::insights::top::Top", closed.exact_array_form(),
    "The two lists. In JSON:\n\n"
    "```json\n"
    "{ \"byInteractions\": [{ \"id\": \"g7\", \"title\": \"Hiring is a team sport.\", \"at\": 1792000000000,\n"
    "                       \"interactions\": 78, \"impressions\": 1200, \"rate\": 0.038 }, …],\n"
    "  \"byRate\": [ … ] }\n"
    "```",
    field("byInteractions", &insights::top::Top::by_interactions, required),
    field("byRate", &insights::top::Top::by_rate, required,
          "Only publications with impressions counted (LinkedIn), as a rate needs them."));
PLOVERN_JSON_CODEC_DECLARE(insights::top::Top);
}  // namespace plovern_core::json
