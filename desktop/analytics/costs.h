#pragma once

// The costs report: what checking the leads cost on Apify against what it
// brought, by local day, Sunday week and month, from the earliest charged
// day through today.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/analytics/calendar.h"
#include "desktop/remote/analytics.h"
#include "json/describe.h"

namespace plovern_lib::analytics::costs {

struct Period {
  std::string start;
  double spent_usd = 0;
  std::uint32_t checked = 0;
  std::uint32_t active = 0;
  std::uint32_t responded = 0;
  std::optional<double> per_active_usd;
  std::optional<double> per_responded_usd;
  double silent_usd = 0;
  bool operator==(const Period&) const = default;
};

struct Costs {
  std::vector<Period> days;
  std::vector<Period> weeks;
  std::vector<Period> months;
  bool operator==(const Costs&) const = default;
};

inline constexpr std::size_t kept_days = 30;
inline constexpr std::size_t kept_weeks = 12;
inline constexpr std::size_t kept_months = 12;

// The earliest of today minus 29 days, this week's Sunday minus 77 days and
// this month's 1st minus 11 months, each falling back to its unshifted date
// where the shift leaves the calendar.
Date first_day_asked(Date today);

// The three lists from the server's facts; facts whose day does not read are
// left out.
Costs build_costs(const remote::analytics::CostFacts& facts, Date today);

}  // namespace plovern_lib::analytics::costs

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::analytics::costs::Period> = [] {
  using T = plovern_lib::analytics::costs::Period;
  return record<T>("plovern_lib::analytics::costs::Period", open,
      "One period's costs. See the module's doc for what each number counts.",
      field("start", &T::start, required,
            "Its first local day: \"2026-10-21\" for a day, its Sunday for a week, the 1st for a month."),
      field("spentUsd", &T::spent_usd, required, "In US dollars."),
      field("checked", &T::checked, required), field("active", &T::active, required),
      field("responded", &T::responded, required),
      field("perActiveUsd", &T::per_active_usd, optional, "`spent_usd` over `active`; `None` without active leads."),
      field("perRespondedUsd", &T::per_responded_usd, optional,
            "`spent_usd` over `responded`; `None` without responding leads."),
      field("silentUsd", &T::silent_usd, required, "In US dollars, part of `spent_usd`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::costs::Period);
template <>
inline constexpr auto description<plovern_lib::analytics::costs::Costs> = [] {
  using T = plovern_lib::analytics::costs::Costs;
  return record<T>("plovern_lib::analytics::costs::Costs", open,
      "The costs by day, by week and by month, each oldest first, the current period, so far, last.\n"
      "All empty before Apify priced a check.",
      field("days", &T::days, required), field("weeks", &T::weeks, required),
      field("months", &T::months, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::costs::Costs);
// clang-format on
}  // namespace plovern_core::json
