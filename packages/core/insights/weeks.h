/*
 * Carries one week's totals in the insights answer, with the description from which weeks.cpp
 * compiles the codec. The figures and the date arrive ready made, so nothing here works out the
 * Monday or checks it.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_core::insights::weeks {

// One week's figures, from its Monday in the member's time zone.
struct Week {
  // A date with no time zone in it. The member's zone decided where the week begins, so turning
  // this into an instant needs that zone again.
  std::string start;
  std::uint32_t posts = 0;
  // A plain number, so a 0 doesn't tell by itself whether the posts went unseen or no channel
  // counted.
  std::uint64_t impressions = 0;
  std::uint64_t interactions = 0;
  // Leaves out interactions on posts without counted impressions: 230 / 5200 would be 0.044, while
  // the example's 0.036 stands for about 187 of the 230.
  std::optional<double> rate;  // none when no post of the week has counted impressions
  bool operator==(const Week&) const = default;
};

}  // namespace plovern_core::insights::weeks

namespace plovern_core::json {
template <>
inline constexpr auto description<insights::weeks::Week> = record<insights::weeks::Week>(
    "plovern_core::insights::weeks::Week", closed.exact_array_form(),
    "One week's figures, from its Monday, in the member's time zone. In JSON:\n\n"
    "```json\n"
    "{ \"start\": \"2026-10-19\", \"posts\": 4, \"impressions\": 5200, \"interactions\": 230,\n"
    "  \"rate\": 0.036 }\n"
    "```",
    field("start", &insights::weeks::Week::start, required, "Its Monday's date."),
    field("posts", &insights::weeks::Week::posts, required, "How many posts went out in it, one per channel."),
    field("impressions", &insights::weeks::Week::impressions, required,
          "How many times they were shown, where counted (LinkedIn)."),
    field("interactions", &insights::weeks::Week::interactions, required, "What people did on them, on every channel."),
    field("rate", &insights::weeks::Week::rate, optional,
          "The interactions of the posts whose impressions are counted, over those impressions;\nnone when none are."));
PLOVERN_JSON_CODEC_DECLARE(insights::weeks::Week);
}  // namespace plovern_core::json
