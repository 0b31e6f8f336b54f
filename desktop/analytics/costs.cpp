#include "desktop/analytics/costs.h"

#include <string_view>
#include <unordered_set>

#include "desktop/analytics/counting.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::analytics::costs::Period);
PLOVERN_JSON_CODEC(plovern_lib::analytics::costs::Costs);
}  // namespace plovern_core::json

namespace plovern_lib::analytics::costs {

namespace {

using namespace std::chrono;

struct Charge {
  std::string_view lead;
  Date date;
  double usd = 0;
};
struct Did {
  std::string_view lead;
  Date date;
};

struct Prepared {
  std::vector<Charge> charges;
  std::vector<Did> posted;
  std::vector<Did> responded;
};

std::vector<Did> prepare_days(const std::vector<remote::analytics::LeadDay>& facts) {
  std::vector<Did> out;
  out.reserve(facts.size());
  for (const auto& fact : facts)
    if (auto date = read_day_key(fact.day)) out.push_back({fact.lead_id, *date});
  return out;
}

std::vector<Period> cost_periods(PeriodKind kind, std::size_t keep, const Prepared& facts, Date today) {
  if (facts.charges.empty()) return {};
  Date earliest = facts.charges.front().date;
  for (const auto& charge : facts.charges) earliest = std::min(earliest, charge.date);
  const std::vector<Date> starts = period_run(kind, earliest, today, keep);
  if (starts.empty()) return {};

  const std::size_t n = starts.size();
  std::vector<std::unordered_set<std::string_view>> active(n), responded(n), checked(n);
  for (const auto& did : facts.posted)
    if (auto at = period_index(starts, kind, did.date)) active[*at].insert(did.lead);
  for (const auto& did : facts.responded)
    if (auto at = period_index(starts, kind, did.date)) responded[*at].insert(did.lead);

  std::vector<Period> out(n);
  for (const auto& charge : facts.charges) {
    const auto at = period_index(starts, kind, charge.date);
    if (!at) continue;
    Period& period = out[*at];
    period.spent_usd += charge.usd;
    checked[*at].insert(charge.lead);
    if (!active[*at].contains(charge.lead)) period.silent_usd += charge.usd;
  }
  for (std::size_t i = 0; i < n; ++i) {
    Period& period = out[i];
    period.start = day_key(starts[i]);
    period.checked = saturate(checked[i].size());
    period.active = saturate(active[i].size());
    period.responded = saturate(responded[i].size());
    if (period.active > 0) period.per_active_usd = period.spent_usd / double(period.active);
    if (period.responded > 0) period.per_responded_usd = period.spent_usd / double(period.responded);
  }
  return out;
}

}  // namespace

Date first_day_asked(Date today) {
  const auto back_days = [](Date from, std::int64_t n) {
    const Date shifted = from - days{n};
    return shifted < first_date ? from : shifted;
  };
  const Date by_days = back_days(today, std::int64_t(kept_days) - 1);
  const Date by_weeks = back_days(period_start(PeriodKind::week, today), 7 * (std::int64_t(kept_weeks) - 1));
  const Date month = period_start(PeriodKind::month, today);
  const auto runs = period_run(PeriodKind::month, first_date, today, kept_months);
  // The run of months is counted, so its first start is this month's 1st
  // minus 11 months, or as far back as the calendar goes.
  const Date by_months = runs.size() == kept_months ? runs.front() : month;
  return std::min({by_days, by_weeks, by_months});
}

Costs build_costs(const remote::analytics::CostFacts& facts, Date today) {
  Prepared prepared;
  prepared.charges.reserve(facts.charges.size());
  for (const auto& charge : facts.charges)
    if (auto date = read_day_key(charge.day)) prepared.charges.push_back({charge.lead_id, *date, charge.usd});
  prepared.posted = prepare_days(facts.posted);
  prepared.responded = prepare_days(facts.responded);
  return {cost_periods(PeriodKind::day, kept_days, prepared, today),
          cost_periods(PeriodKind::week, kept_weeks, prepared, today),
          cost_periods(PeriodKind::month, kept_months, prepared, today)};
}

}  // namespace plovern_lib::analytics::costs
