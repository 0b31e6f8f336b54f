#pragma once

// The order in which a monitor run checks leads, and a lead's tier.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/leads/priority.h"
#include "desktop/remote/leads.h"

namespace plovern_lib::monitor {

using remote::leads::Candidate;

inline constexpr std::int64_t active_for_ms = 1'209'600'000;  // 14 days
inline constexpr std::int64_t quiet_for_ms = 5'184'000'000;   // 60 days

// The local calendar day (days since 1970-01-01 in the computer's zone) on
// which an instant in Unix milliseconds falls; none when it is no date.
using LocalDay = std::function<std::optional<std::int64_t>(std::int64_t ms)>;
LocalDay computer_local_day();

priority::Tier tier_of(const Candidate& candidate, std::int64_t now);
priority::Band band_of(const Candidate& candidate);

// Reorders the candidates in place into run order. `ranked` holds tag ids,
// the highest ranked first; `now` is the run's start in Unix milliseconds.
void order_run_candidates(std::vector<Candidate>& candidates, const std::vector<std::string>& ranked,
                          std::int64_t now, const LocalDay& local_day = computer_local_day());

}  // namespace plovern_lib::monitor
