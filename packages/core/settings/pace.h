#pragma once

#include <cstdint>
#include <optional>

#include "json/describe.h"

namespace plovern_core::settings {

// A member's pace at one moment, as the server works it out from LinkedIn's
// limits; the application only shows it.
struct PaceNow {
  std::optional<std::uint64_t> paused_until;
  std::uint64_t min_gap_minutes = 10;
  std::uint64_t max_gap_minutes = 20;
  std::optional<std::uint32_t> most_a_day;
  std::uint32_t strikes = 0;
  bool operator==(const PaceNow&) const = default;
};

}  // namespace plovern_core::settings

namespace plovern_core::json {
template <>
inline constexpr auto description<settings::PaceNow> = [] {
  using T = settings::PaceNow;
  return record<T>("plovern_core::settings::PaceNow", open, "",
                   field("pausedUntil", &T::paused_until, optional),
                   field("minGapMinutes", &T::min_gap_minutes, required),
                   field("maxGapMinutes", &T::max_gap_minutes, required),
                   field("mostADay", &T::most_a_day, optional), field("strikes", &T::strikes, required));
}();
PLOVERN_JSON_CODEC_DECLARE(settings::PaceNow);
}  // namespace plovern_core::json
