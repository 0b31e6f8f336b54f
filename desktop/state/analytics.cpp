/*
 * Builds each report along the same path: the clock and zone become a calendar, the range asked
 * for becomes a first local day and the instant it began, and the facts since that instant are
 * fetched and folded into the result. Without an org session a report ends before it asks the
 * server for anything. The engagement report alone needs a second source, the ranked leads, which
 * it reads alongside its facts.
 */
#include "desktop/state/analytics.h"

#include <algorithm>

#include "desktop/remote/analytics.h"
#include "desktop/state/app_state.h"
#include "desktop/state/leads.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::state::Analytics);
PLOVERN_JSON_CODEC(plovern_lib::state::Usage);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace {

namespace facts = remote::analytics;

// The calendar at this reading of the state's clock, in its zone.
plovern_lib::analytics::Calendar read_calendar(AppState& state) {
  // A report should take its dates from one calendar, since two readings may fall on either side
  // of midnight.
  return plovern_lib::analytics::Calendar(state.clocks.zone(), state.clocks.system());
}

}  // namespace

std::uint32_t report_days(std::uint32_t days) {
  // Zero becomes 1, which is today alone; 400 and the largest 32-bit number both become 365.
  return std::clamp<std::uint32_t>(days, 1, most_report_days);
}

Result<analytics::costs::Costs> costs(AppState& state, std::stop_token stop) {
  const auto calendar = read_calendar(state);
  // This report takes no number of days: on 21 October 2026 the first day is 1 November 2025.
  const auto first = analytics::costs::first_day_asked(calendar.today());
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The offset goes along with the start: 330 for a zone five and a half hours ahead of UTC, -300
  // for one five hours behind.
  auto read =
      facts::fetch_cost_facts(*session, calendar.since_of(first), calendar.utc_offset_minutes(), stop);
  if (!read) return std::unexpected(std::move(read.error()));
  return analytics::costs::build_costs(*read, calendar.today());
}

Result<Analytics> analytics(AppState& state, std::uint32_t days, std::stop_token stop) {
  const auto calendar = read_calendar(state);
  // Today counts as one of the days, so 7 days on 21 October start on the 15th.
  const auto first = calendar.days_back_start(report_days(days));
  const auto since = calendar.since_of(first);
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Both must succeed; the first to fail answers and the other is dropped.
  auto both = tasks::all_succeed<std::string>(
      stop, [&](std::stop_token token) { return facts::fetch_engagement_facts(*session, since, token); },
      [&](std::stop_token token) { return fetch_leads_and_candidates(state, token); });
  if (!both) return std::unexpected(std::move(both.error()));
  auto& [read, snapshot] = *both;
  Analytics out;
  out.days = plovern_lib::analytics::engagement_days(read.collected, first, calendar);
  out.leads = plovern_lib::analytics::leads::count_leads(read.standings, calendar);
  // The tiers come from the ranked leads as they are now, so the number of days asked for does not
  // change them.
  out.tiers = plovern_lib::analytics::count_tiers(snapshot->ranked);
  out.stage_moves = std::move(read.stage_moves);
  return out;
}

Result<coverage::BudgetCoverage> coverage(AppState& state, std::uint32_t days, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto calendar = read_calendar(state);
  auto read = facts::fetch_coverage_facts(
      *session, calendar.since_of(calendar.days_back_start(report_days(days))), stop);
  if (!read) return std::unexpected(std::move(read.error()));
  // The budget goes in as whole cents and comes out in dollars: 105 becomes 1.05.
  auto out = coverage::measure_coverage(read->run_budget_cents, read->runs, read->checks);
  out.stages = std::move(read->stages);
  return out;
}

Result<Usage> usage(AppState& state, std::uint32_t days, std::stop_token stop) {
  const std::uint32_t kept = report_days(days);
  const auto listed = read_calendar(state);
  // One list of dates, both ends included, serves research and lookups alike, so a day with
  // nothing spent still gets an entry with zeros.
  const auto dates = plovern_lib::analytics::dates_through(listed.days_back_start(kept), listed.today());
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Read again for `since`: only a call across midnight sees two todays.
  const auto asked = read_calendar(state);
  auto read = facts::fetch_usage_facts(*session, asked.since_of(asked.days_back_start(kept)), stop);
  if (!read) return std::unexpected(std::move(read.error()));
  Usage out;
  // Converting before the division keeps the cents: 250 gives 2.5, where whole numbers would give
  // 2.
  out.budget_usd = double(read->run_budget_cents) / 100.0;
  out.runs = budget::run_spends(read->runs);
  out.research = budget::research_days(read->researches, dates, listed);
  out.lookups = budget::lookup_days(read->lookups, dates, listed);
  return out;
}

}  // namespace plovern_lib::state
