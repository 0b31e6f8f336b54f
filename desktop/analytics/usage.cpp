/*
 * Shapes spending records into rows for the usage chart. Runs are copied one for one in the order
 * given, while research and look-ups are added up by local day. For those two, a zeroed row is
 * first made per date, then each record finds its row by binary search, so the dates must be in
 * ascending order.
 */
#include "desktop/analytics/usage.h"

#include <algorithm>

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::budget::RunSpend);
PLOVERN_JSON_CODEC(plovern_lib::budget::ResearchDay);
PLOVERN_JSON_CODEC(plovern_lib::budget::LookupDay);
}  // namespace plovern_core::json

namespace plovern_lib::budget {

namespace {

using analytics::Date;

// The place among the dates of an instant's local day, 1970-01-01 standing
// for an instant outside the calendar.
std::optional<std::size_t> usage_slot(const std::vector<Date>& dates, const analytics::Calendar& calendar,
                                      std::int64_t created_at) {
  const Date day = calendar.local_day_of(created_at).value_or(Date{});
  const auto found = std::lower_bound(dates.begin(), dates.end(), day);
  // lower_bound gives the first date not before the day, which may be a later one: with 10-11 and
  // 10-13 listed, a record of 10-12 lands on 10-13 and must be turned away here.
  if (found == dates.end() || *found != day) return std::nullopt;
  return std::size_t(found - dates.begin());
}

template <class D>
std::vector<D> dated(const std::vector<Date>& dates) {
  // Rows stand at the same indexes as their dates, so a slot found in one is valid in the other.
  std::vector<D> out(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) out[i].date = analytics::day_key(dates[i]);
  return out;
}

}  // namespace

std::vector<RunSpend> run_spends(const std::vector<remote::analytics::Spent>& runs) {
  std::vector<RunSpend> out;
  out.reserve(runs.size());
  for (const auto& run : runs) out.push_back({run.run_id, run.started_at, run.spent_usd});
  return out;
}

std::vector<ResearchDay> research_days(const std::vector<remote::analytics::Research>& researches,
                                       const std::vector<Date>& dates, const analytics::Calendar& calendar) {
  auto out = dated<ResearchDay>(dates);
  for (const auto& research : researches) {
    const auto at = usage_slot(dates, calendar, research.created_at);
    if (!at) continue;
    ResearchDay& day = out[*at];
    ++day.researches;
    day.returned += research.returned;
    // Research without a known cost still counts above, so the day's cost covers only what was
    // reported.
    if (research.cost_usd) day.cost_usd += *research.cost_usd;
  }
  return out;
}

std::vector<LookupDay> lookup_days(const std::vector<remote::analytics::Lookup>& lookups,
                                   const std::vector<Date>& dates, const analytics::Calendar& calendar) {
  auto out = dated<LookupDay>(dates);
  for (const auto& lookup : lookups) {
    const auto at = usage_slot(dates, calendar, lookup.created_at);
    if (!at) continue;
    ++out[*at].lookups;
    out[*at].cost_usd += lookup.cost_usd;
  }
  return out;
}

}  // namespace plovern_lib::budget
