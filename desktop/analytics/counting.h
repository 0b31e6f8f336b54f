#pragma once

// Small helpers the report builders share: saturating counts and placing a
// date among a run of period starts.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "desktop/analytics/calendar.h"

namespace plovern_lib::analytics {

// A count as an unsigned 32-bit number, stopping at 4294967295.
inline std::uint32_t saturate(std::uint64_t n) {
  return std::uint32_t(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

// The place in `starts` (oldest first) of the period that holds the date.
inline std::optional<std::size_t> period_index(const std::vector<Date>& starts, PeriodKind kind, Date date) {
  const Date start = period_start(kind, date);
  const auto found = std::lower_bound(starts.begin(), starts.end(), start);
  if (found == starts.end() || *found != start) return std::nullopt;
  return std::size_t(found - starts.begin());
}

}  // namespace plovern_lib::analytics
