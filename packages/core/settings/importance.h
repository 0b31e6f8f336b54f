/*
 * Keeps the user's wording for high, medium and low importance and describes its JSON shape, with
 * a text for each key; importance.cpp compiles the codec from that description.
 */
#pragma once

#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_core::settings {

// What the user said each level of importance means; Claude follows it when
// it ranks each activity.
struct ImportanceLevels {
  // Empty means the user did not describe the level. Reading `{ "high": "Launches" }` leaves the
  // other two empty, and writing it back gives them as null.
  std::optional<std::string> high;
  std::optional<std::string> medium;
  std::optional<std::string> low;
  bool operator==(const ImportanceLevels&) const = default;
};

}  // namespace plovern_core::settings

namespace plovern_core::json {
// Closed, so a misspelt key is refused; skipped, it would leave its level looking like one the
// user never described.
template <>
inline constexpr auto description<settings::ImportanceLevels> = record<settings::ImportanceLevels>(
    "plovern_core::settings::ImportanceLevels", closed,
    "What the user said each level of importance means, which Claude follows to rank each activity\n"
    "(the desktop's engagement); `None` for a level they did not describe. In JSON:\n"
    "`{ \"high\": \"A lead's launch or funding.\", \"medium\": null, \"low\": \"Job posts.\" }`.\n\n"
    "Medium needs no description: an activity that fits neither high nor low is medium anyway.",
    field("high", &settings::ImportanceLevels::high, optional,
          "What makes a post or comment matter most: \"A lead announcing a new role, funding or a\n"
          "launch\"."),
    field("medium", &settings::ImportanceLevels::medium, optional,
          "Optional: what fits neither high nor low is medium anyway."),
    field("low", &settings::ImportanceLevels::low, optional,
          "What matters least: \"Job posts, hiring announcements and event promotions\"."));
PLOVERN_JSON_CODEC_DECLARE(settings::ImportanceLevels);
}  // namespace plovern_core::json
