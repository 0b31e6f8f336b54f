/*
 * Turns collected activities, lead standings and ranked entries into counts for the report.
 * Anything counted by date goes through the calendar's local day, and an instant that falls on no
 * day or outside the span is passed over. Day counts stop at the 32-bit maximum as they rise,
 * while lead and tier counts add up in 64 bits and go through saturate when the result is filled.
 * Nothing is kept between calls.
 */
#include "desktop/analytics/engagement.h"

#include "desktop/analytics/counting.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::analytics::Day);
PLOVERN_JSON_CODEC(plovern_lib::analytics::leads::Funnel);
PLOVERN_JSON_CODEC(plovern_lib::analytics::leads::Comments);
PLOVERN_JSON_CODEC(plovern_lib::analytics::leads::Week);
PLOVERN_JSON_CODEC(plovern_lib::analytics::leads::Leads);
}  // namespace plovern_core::json

namespace plovern_lib::analytics {

namespace {

using plovern_core::proposals::Status;
using remote::analytics::Collected;
using remote::analytics::Standing;

// The one outcome an activity with a live proposal counts under: the
// furthest it got, the LinkedIn actions first.
std::uint32_t Day::*outcome_of(const Collected& activity) {
  // These flags are tested before the proposal's status, so an activity whose proposal failed but
  // which was settled counts as skipped, not failed.
  if (activity.commented) return &Day::commented;
  if (activity.engaged) return &Day::engaged;
  if (activity.scheduled) return &Day::scheduled;
  if (activity.settled) return &Day::skipped;
  // The dereference needs a proposal to be present, which engagement_days checks before it calls.
  switch (*activity.proposal) {
    case Status::writing:
      return &Day::writing;
    case Status::written:
      return &Day::to_review;
    case Status::failed:
    case Status::cancelled:
      break;
  }
  return &Day::failed;
}

void add_one(std::uint32_t& count) {
  if (count != std::numeric_limits<std::uint32_t>::max()) ++count;
}

}  // namespace

std::vector<Day> engagement_days(const std::vector<Collected>& collected, Date first,
                                 const Calendar& calendar) {
  const std::vector<Date> dates = dates_through(first, calendar.today());
  std::vector<Day> out(dates.size());
  for (std::size_t i = 0; i < dates.size(); ++i) out[i].date = day_key(dates[i]);
  // An empty list has no last date, and dates.back() in the loop needs one.
  if (dates.empty()) return out;
  for (const auto& activity : collected) {
    const auto day = calendar.local_day_of(activity.at);
    if (!day || *day < first || *day > dates.back()) continue;
    // The check above keeps the offset in range: with first at 2026-10-15, an activity on
    // 2026-10-20 lands at index 5.
    Day& counted = out[std::size_t((*day - first).count())];
    add_one(counted.collected);
    if (!activity.proposal || *activity.proposal == Status::cancelled) continue;
    add_one(counted.proposed);
    add_one(counted.*outcome_of(activity));
  }
  return out;
}

namespace leads {

Leads count_leads(const std::vector<Standing>& standings, const Calendar& calendar) {
  std::uint64_t listed = 0, active = 0, engaged = 0, responded = 0, commented = 0, answered = 0;
  std::optional<Date> earliest;
  for (const auto& standing : standings) {
    // Read before removed leads are skipped, so a lead since removed still stretches the weeks
    // back to the day it was added.
    if (auto day = calendar.local_day_of(standing.added_at))
      earliest = earliest ? std::min(*earliest, *day) : *day;
    if (standing.removed_at) continue;
    ++listed;
    // Counted ahead of the active check, so a lead that was commented on but never active is still
    // included.
    if (standing.commented) {
      ++commented;
      if (standing.responded) ++answered;
    }
    if (!standing.active) continue;
    ++active;
    if (!standing.engaged) continue;
    ++engaged;
    if (standing.responded) ++responded;
  }
  Leads out;
  out.funnel = {saturate(listed), saturate(active), saturate(engaged), saturate(responded)};
  out.comments = {saturate(commented), saturate(answered)};

  const Date today = calendar.today();
  const std::vector<Date> starts = period_run(PeriodKind::week, earliest.value_or(today), today, kept_weeks);
  std::vector<std::uint64_t> added(starts.size()), removed(starts.size());
  for (const auto& standing : standings) {
    if (auto day = calendar.local_day_of(standing.added_at))
      if (auto at = period_index(starts, PeriodKind::week, *day)) ++added[*at];
    if (standing.removed_at)
      if (auto day = calendar.local_day_of(*standing.removed_at))
        if (auto at = period_index(starts, PeriodKind::week, *day)) ++removed[*at];
  }
  out.weeks.reserve(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i)
    out.weeks.push_back({day_key(starts[i]), saturate(added[i]), saturate(removed[i])});
  return out;
}

}  // namespace leads

priority::Tiers count_tiers(const std::vector<search::RankedLead>& ranked) {
  std::uint64_t counts[4] = {0, 0, 0, 0};
  // The tier's numeric value is the index, so it must stay within 0 to 3 and in the order of the
  // fields of Tiers.
  for (const auto& entry : ranked) ++counts[std::size_t(entry.tier)];
  return {saturate(counts[0]), saturate(counts[1]), saturate(counts[2]), saturate(counts[3])};
}

}  // namespace plovern_lib::analytics
