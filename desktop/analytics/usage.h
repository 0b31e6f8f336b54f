/*
 * Defines the rows as plain values together with the JSON form they are written in. A description
 * ties a row's members to camelCase keys, and the codec declared after it is defined in usage.cpp.
 * A new member therefore needs a field in its description too, and a new row type needs both codec
 * lines.
 */
#pragma once

// The usage chart's parts: what each run spent on Apify, and the research
// and company look-ups, which no budget caps, day by day.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/analytics/calendar.h"
#include "desktop/remote/analytics.h"
#include "json/describe.h"

namespace plovern_lib::budget {

// One row per run, not per day. Equality compares the amounts exactly as doubles, with no
// tolerance, as in the two structs below.
struct RunSpend {
  std::string run_id;
  std::int64_t started_at = 0;
  double spent_usd = 0;
  bool operator==(const RunSpend&) const = default;
};

// The sums of one local day. A date with no research keeps its zeros, so the chart has a row for
// it all the same.
struct ResearchDay {
  std::string date;
  std::int64_t researches = 0;
  // Adds up items, not researches: two researches returning 12 and 30 items give 2 in researches
  // and 42 here.
  std::int64_t returned = 0;
  double cost_usd = 0;
  bool operator==(const ResearchDay&) const = default;
};

// Unlike research, a look-up brings a plain cost, so none is skipped in the day's sum.
struct LookupDay {
  std::string date;
  std::int64_t lookups = 0;
  double cost_usd = 0;
  bool operator==(const LookupDay&) const = default;
};

// Keeps the order and number of the runs; no dates are taken, so nothing is filtered out by day.
std::vector<RunSpend> run_spends(const std::vector<remote::analytics::Spent>& runs);
// One entry per date, in the dates' order; what falls on no listed date is
// not shown, and an instant outside the calendar falls on 1970-01-01.
std::vector<ResearchDay> research_days(const std::vector<remote::analytics::Research>& researches,
                                       const std::vector<analytics::Date>& dates,
                                       const analytics::Calendar& calendar);
// The dates must ascend here as for research_days, since days are found by binary search. Should a
// date be listed twice, the first of the two rows gets the sums and the second stays at zero.
std::vector<LookupDay> lookup_days(const std::vector<remote::analytics::Lookup>& lookups,
                                   const std::vector<analytics::Date>& dates,
                                   const analytics::Calendar& calendar);

}  // namespace plovern_lib::budget

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::budget::RunSpend> = [] {
  using T = plovern_lib::budget::RunSpend;
  return record<T>("plovern_lib::budget::RunSpend", open, "One run on the usage chart.",
      field("runId", &T::run_id, required),
      field("startedAt", &T::started_at, required, "When it started, in milliseconds."),
      field("spentUsd", &T::spent_usd, required,
            "What Apify charged for its checks, in US dollars, as far as it said."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::budget::RunSpend);
template <>
inline constexpr auto description<plovern_lib::budget::ResearchDay> = [] {
  using T = plovern_lib::budget::ResearchDay;
  return record<T>("plovern_lib::budget::ResearchDay", open,
      "One day of the research the agent ran on profiles (src/research), which no budget caps:\n"
      "each is asked for by the user.",
      field("date", &T::date, required, "The local date, \"2026-10-11\"."),
      field("researches", &T::researches, required, "How many profiles were researched that day."),
      field("returned", &T::returned, required,
            "Items Apify returned (and billed) for them: details, posts and comments."),
      field("costUsd", &T::cost_usd, required, "What Apify charged for them, in US dollars, as far as it said."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::budget::ResearchDay);
template <>
inline constexpr auto description<plovern_lib::budget::LookupDay> = [] {
  using T = plovern_lib::budget::LookupDay;
  return record<T>("plovern_lib::budget::LookupDay", open,
      "One day of the companies looked up on HarvestAPI (src/companies), as each is followed or\n"
      "looked up again, which no budget caps.",
      field("date", &T::date, required, "The local date, \"2026-10-11\"."),
      field("lookups", &T::lookups, required,
            "How many companies were looked up that day, the same one again counting again."),
      field("costUsd", &T::cost_usd, required, "What Apify charged for them, in US dollars."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::budget::LookupDay);
// clang-format on
}  // namespace plovern_core::json
