/*
 * Sums what lead checks cost and counts the leads involved for each recent day, week and month.
 * build_costs reads the day texts once, swaps lead ids for small numbers, and runs the same
 * counting for the three period kinds. Each fact's period and lead are packed into one 64-bit key,
 * so sorting and dropping repeats counts a lead once per period however many facts it has.
 * first_day_asked separately works out how far back the three lists reach.
 */
#include "desktop/analytics/costs.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "desktop/analytics/counting.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::analytics::costs::Period);
PLOVERN_JSON_CODEC(plovern_lib::analytics::costs::Costs);
}  // namespace plovern_core::json

namespace plovern_lib::analytics::costs {

namespace {

using namespace std::chrono;

// Leads are told apart by their id text; each id becomes a small number
// once, so that the periods count numbers rather than texts.
struct Charge {
  std::uint32_t lead = 0;
  Date date;
  double usd = 0;
};
struct Did {
  std::uint32_t lead = 0;
  Date date;
};

struct Prepared {
  std::vector<Charge> charges;
  std::vector<Did> posted;
  std::vector<Did> responded;
  std::size_t leads = 0;
};

// Holds views of the ids, not copies, so the id texts must outlive it. One instance has to number
// charges, posts and responses alike, or the same lead would get a different key in each list.
class LeadNumbers {
 public:
  std::uint32_t of(std::string_view id) {
    // The size is read before the insert, so a new id gets the next number from 0 and a known id
    // keeps its own.
    return numbers_.try_emplace(id, std::uint32_t(numbers_.size())).first->second;
  }
  std::size_t size() const { return numbers_.size(); }

 private:
  std::unordered_map<std::string_view, std::uint32_t> numbers_;
};

std::vector<Did> prepare_days(const std::vector<remote::analytics::LeadDay>& facts, LeadNumbers& numbers) {
  std::vector<Did> out;
  out.reserve(facts.size());
  for (const auto& fact : facts)
    if (auto date = read_day_key(fact.day)) out.push_back({numbers.of(fact.lead_id), *date});
  return out;
}

// (period, lead) pairs, each once, in order.
using Keys = std::vector<std::uint64_t>;

// Period 2 and lead 5 give 2 * 2^32 + 5, so sorted keys stand grouped by period, and per_period
// gets the period back by shifting.
std::uint64_t key_of(std::size_t period, std::uint32_t lead) {
  return (std::uint64_t(period) << 32) | lead;
}

// unique drops only neighbouring repeats, so the sort comes first; the binary search in
// cost_periods relies on that order too.
void settle(Keys& keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

std::vector<std::uint32_t> per_period(const Keys& keys, std::size_t n) {
  std::vector<std::uint64_t> counts(n);
  for (auto key : keys) ++counts[std::size_t(key >> 32)];
  std::vector<std::uint32_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = saturate(counts[i]);
  return out;
}

Keys keys_of(const std::vector<Did>& facts, const std::vector<Date>& starts, PeriodKind kind) {
  Keys keys;
  keys.reserve(facts.size());
  for (const auto& did : facts)
    if (auto at = period_index(starts, kind, did.date)) keys.push_back(key_of(*at, did.lead));
  settle(keys);
  return keys;
}

std::vector<Period> cost_periods(PeriodKind kind, std::size_t keep, const Prepared& facts, Date today) {
  // The run starts at the earliest charge, so without charges even days with posts give no
  // periods.
  if (facts.charges.empty()) return {};
  Date earliest = facts.charges.front().date;
  for (const auto& charge : facts.charges) earliest = std::min(earliest, charge.date);
  const std::vector<Date> starts = period_run(kind, earliest, today, keep);
  if (starts.empty()) return {};

  const std::size_t n = starts.size();
  const Keys active = keys_of(facts.posted, starts, kind);
  const Keys responded = keys_of(facts.responded, starts, kind);
  Keys checked;
  checked.reserve(facts.charges.size());
  std::vector<Period> out(n);
  for (const auto& charge : facts.charges) {
    const auto at = period_index(starts, kind, charge.date);
    // Charges older than the kept periods or later than today's are skipped.
    if (!at) continue;
    Period& period = out[*at];
    const std::uint64_t key = key_of(*at, charge.lead);
    period.spent_usd += charge.usd;
    checked.push_back(key);
    // Silence is judged within one period: a lead charged on Tuesday that posts on Thursday makes
    // the charge silent by day but not by week.
    if (!std::binary_search(active.begin(), active.end(), key)) period.silent_usd += charge.usd;
  }
  settle(checked);
  const auto checked_counts = per_period(checked, n);
  const auto active_counts = per_period(active, n);
  const auto responded_counts = per_period(responded, n);
  for (std::size_t i = 0; i < n; ++i) {
    Period& period = out[i];
    period.start = day_key(starts[i]);
    period.checked = checked_counts[i];
    period.active = active_counts[i];
    period.responded = responded_counts[i];
    // The period's whole spending is divided, silent part included; with no leads to divide by,
    // the value stays empty.
    if (period.active > 0) period.per_active_usd = period.spent_usd / double(period.active);
    if (period.responded > 0) period.per_responded_usd = period.spent_usd / double(period.responded);
  }
  return out;
}

}  // namespace

// For Wednesday 2026-10-21 the candidates are 2026-09-22, Sunday 2026-08-02 and 2025-11-01, so the
// months decide.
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
  LeadNumbers numbers;
  prepared.charges.reserve(facts.charges.size());
  for (const auto& charge : facts.charges)
    if (auto date = read_day_key(charge.day))
      prepared.charges.push_back({numbers.of(charge.lead_id), *date, charge.usd});
  prepared.posted = prepare_days(facts.posted, numbers);
  prepared.responded = prepare_days(facts.responded, numbers);
  return {cost_periods(PeriodKind::day, kept_days, prepared, today),
          cost_periods(PeriodKind::week, kept_weeks, prepared, today),
          cost_periods(PeriodKind::month, kept_months, prepared, today)};
}

}  // namespace plovern_lib::analytics::costs
