// The four report builders over hand-made facts: costs by period, the
// engagement days and list of leads, budget coverage and the usage days.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/analytics/costs.h"
#include "desktop/analytics/coverage.h"
#include "desktop/analytics/engagement.h"
#include "desktop/analytics/usage.h"
#include "desktop/remote/test_cards.h"

namespace plovern_lib::analytics {
namespace {

using namespace std::chrono;
using plovern_core::proposals::Status;
using plovern_core::scrapes::Source;
using remote::analytics::Checks;
using remote::analytics::Collected;
using remote::analytics::CostFacts;
using remote::analytics::Standing;
using testing::cards::utc;
using Tier = plovern_core::priority::Tier;

constexpr Date report_today{year{2026} / 10 / 21};  // a Wednesday

// Noon on the same day as report_today, so tests that pass a date and tests that pass a calendar
// agree on what today is.
Calendar utc_calendar() {
  return Calendar(*schedule::Zone::named("UTC"), utc(2026, 10, 21, 12));
}

// Counts back from report_today: key_back(5) is "2026-10-16" and key_back(45) is "2026-09-06".
std::string key_back(int n) {
  return day_key(report_today - days{n});
}

// A period inside the span in which nothing happened: only the start is set and the other fields
// keep their defaults.
costs::Period quiet_period(std::string start) {
  costs::Period p;
  p.start = std::move(start);
  return p;
}

TEST(CostsReport, PeriodsFromTheEarliestCharge) {
  // The first of the month eleven months back, so that twelve calendar months are covered, the
  // current one included.
  EXPECT_EQ(costs::first_day_asked(report_today), Date{year{2025} / 11 / 1});

  struct Row {
    const char* name;
    CostFacts facts;
    std::size_t days, weeks, months;
  };
  // The facts are charges, then activity, then responses, and only charges open periods. Five days
  // back is Friday the 16th, giving six days, the weeks of the 11th and 18th, and one month. A
  // charge dated tomorrow gives no day, yet its week and month have already begun. The two-year
  // row reaches the caps of 30 days, 12 weeks and 12 months.
  const std::vector<Row> rows = {
      {"nothing", {}, 0, 0, 0},
      {"activity without charges", {{}, {{"l1", key_back(0), 1}}, {{"l1", key_back(0), 1}}}, 0, 0, 0},
      {"charges 45 days ago and today",
       {{{"l1", key_back(45), 0.5, 1}, {"l1", key_back(0), 0.25, 1}}, {}, {}},
       30,
       7,
       2},
      {"five days ago", {{{"l1", key_back(5), 0.5, 1}}, {}, {}}, 6, 2, 1},
      {"only after this month",
       {{{"l1", "2026-11-02", 0.5, 1}, {"l1", "2027-01-01", 0.5, 1}}, {}, {}},
       0,
       0,
       0},
      {"tomorrow, in this week", {{{"l1", "2026-10-22", 0.5, 1}}, {}, {}}, 0, 1, 1},
      {"an unreadable day opens nothing",
       {{{"l1", "2026-02-30", 0.5, 1}, {"l1", key_back(0), 0.5, 1}}, {}, {}},
       1,
       1,
       1},
      {"two years back", {{{"l1", "2024-10-21", 0.5, 1}}, {}, {}}, 30, 12, 12},
  };
  for (const auto& row : rows) {
    const auto built = costs::build_costs(row.facts, report_today);
    EXPECT_EQ(built.days.size(), row.days) << row.name;
    EXPECT_EQ(built.weeks.size(), row.weeks) << row.name;
    EXPECT_EQ(built.months.size(), row.months) << row.name;
    // Several rows expect no days, and back() on an empty vector is undefined.
    if (!built.days.empty()) {
      EXPECT_EQ(built.days.back().start, "2026-10-21") << row.name;
    }
  }
  const auto far = costs::build_costs({{{"l1", key_back(45), 0.5, 1}, {"l1", key_back(0), 0.25, 1}}, {}, {}},
                                      report_today);
  // The charge 45 days back lies outside the 30 days kept, so the first day shown is quiet, while
  // the weeks and months below still reach that charge.
  EXPECT_EQ(far.days.front(), quiet_period(key_back(29)));
  EXPECT_EQ(far.weeks.front().start, "2026-09-06");
  // Exact equality is sound here because 0.5 and 0.25 have exact binary forms.
  EXPECT_EQ(far.weeks.front().spent_usd, 0.5);
  EXPECT_EQ(far.months.front().start, "2026-09-01");
}

TEST(CostsReport, OnePeriodsNumbers) {
  costs::Period today_only{"2026-10-21", 0.25, 1, 0, 0, std::nullopt, std::nullopt, 0.25};
  // The charge row carries a 3 but the period expects 1, since it counts distinct leads rather
  // than charges. With no active or responding lead there is nothing to divide by, so both
  // averages are empty, and the whole 0.25 counts as spent on silent leads.
  EXPECT_EQ(costs::build_costs({{{"l1", key_back(0), 0.25, 3}}, {}, {}}, report_today),
            (costs::Costs{{today_only},
                          {costs::Period{"2026-10-18", 0.25, 1, 0, 0, std::nullopt, std::nullopt, 0.25}},
                          {costs::Period{"2026-10-01", 0.25, 1, 0, 0, std::nullopt, std::nullopt, 0.25}}}));

  // This week: l1 charged twice and active, l2 charged and silent, l3 active
  // without a charge, l2 responded.
  const CostFacts facts{
      {{"l1", "2026-10-19", 0.5, 1}, {"l1", "2026-10-20", 0.25, 1}, {"l2", "2026-10-20", 1.0, 1}},
      {{"l1", "2026-10-19", 2}, {"l3", "2026-10-21", 1}, {"l1", "2026-10-21", 1}},
      {{"l2", "2026-10-21", 1}}};
  const auto built = costs::build_costs(facts, report_today);
  // Two leads charged, two active and one responded. The averages are 1.75 / 2 = 0.875 per active
  // lead and 1.75 / 1 per responding lead. The last 1.0 is what went to l2, which was charged but
  // not active.
  EXPECT_EQ(built.weeks, (std::vector<costs::Period>{{"2026-10-18", 1.75, 2, 2, 1, 0.875, 1.75, 1.0}}));
  ASSERT_EQ(built.days.size(), 3u);
  EXPECT_EQ(built.days[0], (costs::Period{"2026-10-19", 0.5, 1, 1, 0, 0.5, std::nullopt, 0}));  // all active
  // Silence is judged within each period: l1 has no activity on the 20th, so its 0.25 counts as
  // silent that day although the week counts l1 as active. The days' silent spending therefore
  // need not add up to the week's.
  EXPECT_EQ(built.days[1], (costs::Period{"2026-10-20", 1.25, 2, 0, 0, std::nullopt, std::nullopt, 1.25}));
  // Nothing was spent, but there are leads to divide by, so the averages are 0 rather than empty.
  EXPECT_EQ(built.days[2], (costs::Period{"2026-10-21", 0, 0, 2, 1, 0, 0, 0}));
}

// Fills Collected by position. The four flags share one type, so their order here must match the
// struct's.
Collected activity(std::int64_t at, std::optional<Status> proposal, bool commented, bool engaged,
                   bool scheduled, bool settled) {
  return {at, proposal, commented, engaged, scheduled, settled};
}

TEST(EngagementReport, OutcomesAndDays) {
  const auto calendar = utc_calendar();
  const std::int64_t today = utc(2026, 10, 21, 9);
  // Nine rows fall today and seven of them have a live proposal, one for each outcome. The rows
  // with several flags set show which flag wins, and the last row holds an instant too far ahead
  // to land in the span.
  const std::vector<Collected> collected = {
      activity(today, Status::written, false, true, false, true),    // engaged, not skipped
      activity(today, Status::written, true, true, true, true),      // commented first
      activity(today, Status::writing, false, false, true, false),   // scheduled
      activity(today, Status::failed, false, false, false, true),    // skipped
      activity(today, Status::written, false, false, false, false),  // to review
      activity(today, Status::writing, false, false, false, false),  // writing
      activity(today, Status::failed, false, false, false, false),   // failed
      activity(today, Status::cancelled, true, true, true, true),    // collected only
      activity(today, std::nullopt, true, false, false, false),      // collected only
      activity(utc(2026, 10, 20, 23, 59), std::nullopt, false, false, false, false),
      activity(utc(2026, 10, 13, 12), Status::written, false, false, false, false),  // before the span
      activity(std::numeric_limits<std::int64_t>::max(), Status::written, false, false, false, false),
  };
  // The span includes today, so seven days back from the 21st starts on the 15th and the row of
  // the 13th falls outside it.
  const auto days7 = engagement_days(collected, calendar.days_back_start(7), calendar);
  ASSERT_EQ(days7.size(), 7u);
  EXPECT_EQ(days7.front(), (Day{"2026-10-15"}));
  // One minute before midnight still belongs to the 20th, and with no proposal it raises collected
  // alone.
  EXPECT_EQ(days7[5], (Day{"2026-10-20", 1}));
  EXPECT_EQ(days7[6], (Day{"2026-10-21", 9, 7, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(engagement_days({}, calendar.days_back_start(1), calendar), std::vector<Day>{Day{"2026-10-21"}});

  // 23:30 UTC is the next local day at UTC+01:00.
  const Calendar plus_one(*schedule::Zone::named("Etc/GMT-1"), utc(2026, 3, 2, 12));
  // Zone names of this form carry the opposite sign to their offset, so Etc/GMT-1 is one hour
  // ahead of UTC and 23:30 on 1 March becomes 00:30 on 2 March.
  const auto shifted =
      engagement_days({activity(utc(2026, 3, 1, 23, 30), std::nullopt, false, false, false, false)},
                      plus_one.days_back_start(2), plus_one);
  EXPECT_EQ(shifted, (std::vector<Day>{Day{"2026-03-01"}, Day{"2026-03-02", 1}}));
}

TEST(EngagementReport, TheListOfLeads) {
  const auto calendar = utc_calendar();
  // With no lead to give an earliest day the span starts today, which leaves the current week with
  // zeros rather than an empty list.
  const auto none = leads::count_leads({}, calendar);
  EXPECT_EQ(none, (leads::Leads{{}, {}, {{"2026-10-18", 0, 0}}}));

  const std::int64_t this_week = utc(2026, 10, 19, 8);
  const std::int64_t last_week = utc(2026, 10, 12, 8);
  // After the two instants the flags run active, engaged, commented, responded.
  const std::vector<Standing> standings = {
      {last_week, std::nullopt, true, true, true, true},  // the whole funnel
      {last_week, std::nullopt, true, true, false, false},
      {this_week, std::nullopt, true, false, false, false},
      {this_week, std::nullopt, false, false, true, true},  // commented, not active
      {last_week, this_week, true, true, true, true},       // removed this week
      {this_week, std::nullopt, false, true, false, true},  // added back: no removal
  };
  const auto counted = leads::count_leads(standings, calendar);
  // The removed lead drops out first, leaving five. Rows one to three are active, the first two of
  // those engaged, and only the first responded. The last row is engaged and responded but not
  // active, so it stops at listed.
  EXPECT_EQ(counted.funnel, (leads::Funnel{5, 3, 2, 1}));
  // Rows one and four: the fourth counts here although it never passes the funnel's active step.
  EXPECT_EQ(counted.comments, (leads::Comments{2, 2}));
  // The removed lead still counts as added in the week of the 11th and then as removed in the week
  // of the 18th.
  EXPECT_EQ(counted.weeks, (std::vector<leads::Week>{{"2026-10-11", 3, 0}, {"2026-10-18", 3, 1}}));

  // Forty weeks back keeps the last 26; an unplaceable instant is passed over.
  const auto long_ago =
      leads::count_leads({{utc(2026, 1, 14, 8), std::nullopt, false, false, false, false},
                          {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                           false, false, false, false}},
                         calendar);
  ASSERT_EQ(long_ago.weeks.size(), 26u);
  EXPECT_EQ(long_ago.weeks.front().start, day_key(Date{year{2026} / 10 / 18} - days{25 * 7}));
  EXPECT_EQ(long_ago.weeks.back().start, "2026-10-18");
  // The second lead's removal instant fits no week, but having one at all is enough to take it off
  // the list.
  EXPECT_EQ(long_ago.funnel.listed, 1u);

  // An earliest day after this week gives no weeks.
  EXPECT_TRUE(leads::count_leads({{utc(2026, 11, 2, 8), std::nullopt, false, false, false, false}}, calendar)
                  .weeks.empty());
}

TEST(EngagementReport, TiersOfTheRunOrder) {
  std::vector<search::RankedLead> ranked(5);
  ranked[1].tier = Tier::active;
  ranked[2].tier = Tier::dormant;
  ranked[3].tier = Tier::dormant;
  // The entries left untouched, the first and the last, keep the default tier and make up the 2 in
  // fresh.
  EXPECT_EQ(count_tiers(ranked), (priority::Tiers{2, 1, 0, 2}));
  EXPECT_EQ(count_tiers({}), (priority::Tiers{}));
}

// The start time is a fixed 7, so a test can see that it is carried through to the report
// unchanged.
models::runs::Run planned_run(std::string id, std::optional<priority::Tiers> tiers) {
  models::runs::Run run;
  run.id = std::move(id);
  run.started_at = 7;
  run.planned_tiers = tiers;
  return run;
}

// Leads and charged are separate because they feed different results: leads add up to a run's
// checked count, while charged divides the cost to give a price.
Checks posts_check(std::string run, Tier tier, std::int64_t leads, std::int64_t charged, double cost,
                   Source source = Source::posts) {
  return {std::move(run), tier, source, 1, leads, charged, cost};
}

// A tier's price is its cost from every source divided by the leads charged for posts alone. Tiers
// with no such charges take the plain average of the priced tiers, or the default price when there
// are none.
TEST(CoverageReport, WorkedExamples) {
  using coverage::TierCost;
  struct Row {
    const char* name;
    std::uint32_t cents;
    std::vector<models::runs::Run> runs;
    std::vector<Checks> checks;
    std::vector<TierCost> costs;
  };
  // At 2.00, fresh costs 0.2 / 100 = 0.002 a check and takes 0.20, and the 1.80 left buys 1800 of
  // 2000 active checks at 0.001, or 90 percent. Unpriced tiers get (0.002 + 0.001) / 2 = 0.0015.
  // At 0.30, the three sources cost 0.2 over 2 charged post checks, so 0.1 each; 0.3 / 0.1 falls
  // just under 3 in floating point, and float_margin brings it back to 3. A free tier is fully
  // covered even by a zero budget, and its zero price still enters the average.
  const std::vector<Row> rows = {
      {"no tiers recorded", 250, {planned_run("r1", std::nullopt)}, {}, {}},
      {"1.05 with no checks",
       105,
       {planned_run("r1", priority::Tiers{0, 1000, 5, 0})},
       {},
       {{Tier::fresh, 0, 0.00105, 0, 0, std::nullopt},
        {Tier::active, 1000, 0.00105, 0.00105 * 1000, 1000, 100},
        {Tier::quiet, 5, 0.00105, 0.00105 * 1000 + 0.00105 * 5, 0, 0},
        {Tier::dormant, 0, 0.00105, 0.00105 * 1000 + 0.00105 * 5, 0, std::nullopt}}},
      {"2.00 over two priced tiers",
       200,
       {planned_run("r1", priority::Tiers{100, 2000, 0, 0})},
       {posts_check("r1", Tier::fresh, 100, 100, 0.2), posts_check("r1", Tier::active, 2000, 2000, 2.0)},
       {{Tier::fresh, 100, 0.002, 0.2, 100, 100},
        {Tier::active, 2000, 0.001, 2.2, 1800, 90},
        {Tier::quiet, 0, 0.0015, 2.2, 0, std::nullopt},
        {Tier::dormant, 0, 0.0015, 2.2, 0, std::nullopt}}},
      {"0.30 at 0.1 a check",
       30,
       {planned_run("r1", priority::Tiers{5, 0, 0, 0})},
       {posts_check("r1", Tier::fresh, 2, 2, 0.05),
        posts_check("r1", Tier::fresh, 1, 1, 0.05, Source::comments),
        posts_check("r1", Tier::fresh, 1, 0, 0.1, Source::reactions)},
       {{Tier::fresh, 5, 0.1, 0.5, 3, 60},
        {Tier::active, 0, 0.1, 0.5, 0, std::nullopt},
        {Tier::quiet, 0, 0.1, 0.5, 0, std::nullopt},
        {Tier::dormant, 0, 0.1, 0.5, 0, std::nullopt}}},
      {"a zero budget and a free tier",
       0,
       {planned_run("r1", priority::Tiers{3, 4, 0, 0})},
       {posts_check("r1", Tier::fresh, 3, 3, 0.0), posts_check("r1", Tier::active, 4, 4, 0.004)},
       {{Tier::fresh, 3, 0, 0, 3, 100},
        {Tier::active, 4, 0.001, 0.004, 0, 0},
        {Tier::quiet, 0, 0.0005, 0.004, 0, std::nullopt},
        {Tier::dormant, 0, 0.0005, 0.004, 0, std::nullopt}}},
  };
  for (const auto& row : rows) {
    const auto measured = coverage::measure_coverage(row.cents, row.runs, row.checks);
    EXPECT_EQ(measured.budget_usd, double(row.cents) / 100.0) << row.name;
    // Stops the test on a mismatch, since the loop indexes measured.costs by the expected size.
    ASSERT_EQ(measured.costs.size(), row.costs.size()) << row.name;
    for (std::size_t i = 0; i < row.costs.size(); ++i) {
      const TierCost& got = measured.costs[i];
      const TierCost& want = row.costs[i];
      EXPECT_EQ(got.tier, want.tier) << row.name;
      EXPECT_EQ(got.leads, want.leads) << row.name;
      // Prices and running totals come from divisions and sums that may round differently from the
      // literals, so they get a tolerance, while the covered counts must match exactly.
      EXPECT_NEAR(got.check_usd, want.check_usd, 1e-12) << row.name << " " << i;
      EXPECT_NEAR(got.cumulative_usd, want.cumulative_usd, 1e-12) << row.name << " " << i;
      EXPECT_EQ(got.covered, want.covered) << row.name << " " << i;
      EXPECT_EQ(got.covered_percent, want.covered_percent) << row.name << " " << i;
    }
    EXPECT_TRUE(measured.stages.empty());
  }
  // 1.00 for 2000 fresh leads at the default price.
  const auto fallback =
      coverage::measure_coverage(100, {planned_run("r1", priority::Tiers{2000, 0, 0, 0})}, {});
  // 1.00 / 0.00105 is about 952.4, rounded down to 952 checks, and 952 of 2000 is 47.6 percent,
  // rounded down to 47.
  EXPECT_EQ(fallback.costs[0].covered, 952u);
  EXPECT_EQ(fallback.costs[0].covered_percent, 47u);
}

TEST(CoverageReport, RunsAndTheirTiers) {
  const std::vector<models::runs::Run> runs = {planned_run("r1", priority::Tiers{9, 9, 9, 9}),
                                               planned_run("r2", std::nullopt),
                                               planned_run("r3", priority::Tiers{1, 2, 3, 4})};
  // For r1's fresh tier only 4 + 2 count as checked: the comments row is left out by its source,
  // and "R1" is another run because ids match by case. The quiet rows add up to one past the
  // 32-bit maximum, while the dormant row sits exactly on it.
  const std::vector<Checks> checks = {posts_check("r1", Tier::fresh, 4, 4, 0.1),
                                      posts_check("r1", Tier::fresh, 2, 2, 0.1),
                                      posts_check("r1", Tier::fresh, 50, 0, 0.1, Source::comments),
                                      posts_check("R1", Tier::fresh, 7, 7, 0.1),
                                      posts_check("r3", Tier::quiet, 4'294'967'295, 1, 0.1),
                                      posts_check("r3", Tier::quiet, 1, 1, 0.1),
                                      posts_check("r3", Tier::dormant, 4'294'967'295, 1, 0.1)};
  const auto measured = coverage::measure_coverage(1000, runs, checks);
  // r2 recorded no tiers, so it is left out rather than listed with zeros.
  ASSERT_EQ(measured.runs.size(), 2u);
  using report::Coverage;
  EXPECT_EQ(measured.runs[0],
            (coverage::RunCoverage{"r1",
                                   7,
                                   {Coverage{Tier::fresh, 9, 6}, Coverage{Tier::active, 9, 0},
                                    Coverage{Tier::quiet, 9, 0}, Coverage{Tier::dormant, 9, 0}}}));
  // Past 32 bits the sum gives 0; at the bound it stands.
  EXPECT_EQ(measured.runs[1].tiers[2], (Coverage{Tier::quiet, 3, 0}));
  // The checked count is not capped at the planned one: 4 leads were planned here.
  EXPECT_EQ(measured.runs[1].tiers[3], (Coverage{Tier::dormant, 4, 4'294'967'295u}));
  // The later run gives the leads.
  EXPECT_EQ(measured.costs[0].leads, 1u);
  EXPECT_EQ(measured.costs[3].leads, 4u);
}

TEST(UsageReport, DayLists) {
  const auto calendar = utc_calendar();
  const auto seven = dates_through(calendar.days_back_start(7), calendar.today());
  using remote::analytics::Lookup;
  using remote::analytics::Research;
  // The first and third rows sit at the edges of their days, and the fourth, a minute before the
  // first day begins, must not be counted.
  const std::vector<Research> researches = {
      {"https://in/a", true, 3, 0, 5, 0.5, utc(2026, 10, 21, 1)},
      {"https://in/b", false, 0, 2, 2, std::nullopt, utc(2026, 10, 21, 23, 59)},
      {"https://in/c", false, 0, 2, 7, 0.25, utc(2026, 10, 15, 0)},
      {"https://in/d", false, 0, 2, 7, 0.25, utc(2026, 10, 14, 23, 59)},  // before the days
      {"https://in/e", false, 0, 2, 7, 0.25, std::numeric_limits<std::int64_t>::max()},
  };
  const auto research = budget::research_days(researches, seven, calendar);
  ASSERT_EQ(research.size(), 7u);
  EXPECT_EQ(research.front(), (budget::ResearchDay{"2026-10-15", 1, 7, 0.25}));
  EXPECT_EQ(research[1], (budget::ResearchDay{"2026-10-16", 0, 0, 0}));
  // Two researches with 5 + 2 = 7 in the summed column. The one without a cost still counts and
  // adds nothing to the 0.5.
  EXPECT_EQ(research.back(), (budget::ResearchDay{"2026-10-21", 2, 7, 0.5}));

  const std::vector<Lookup> lookups = {{"https://in/co", 0.01, utc(2026, 10, 20, 3)},
                                       {"https://in/co", 0.02, utc(2026, 10, 20, 4)}};
  const auto looked = budget::lookup_days(lookups, seven, calendar);
  // The expected cost is written as the same addition, so that the exact comparison does not hang
  // on how a rounded literal is stored.
  EXPECT_EQ(looked[5], (budget::LookupDay{"2026-10-20", 2, 0.01 + 0.02}));
  EXPECT_EQ(looked.back(), (budget::LookupDay{"2026-10-21", 0, 0}));

  // Out of the calendar falls on 1970-01-01.
  const auto epoch = std::vector<Date>{Date{}};
  // Date{} is day zero of the system clock, 1970-01-01, so the fallback shows only when the list
  // holds that date. engagement_days differs: it passes over an instant with no local day.
  EXPECT_EQ(budget::lookup_days({{"u", 0.5, std::numeric_limits<std::int64_t>::min()}}, epoch, calendar),
            (std::vector<budget::LookupDay>{{"1970-01-01", 1, 0.5}}));
  // The order given is kept: r2, with the later start of 9, stays ahead of r1 with 3.
  EXPECT_EQ(budget::run_spends({{"r2", 9, 0.5}, {"r1", 3, 0.25}}),
            (std::vector<budget::RunSpend>{{"r2", 9, 0.5}, {"r1", 3, 0.25}}));
}

}  // namespace
}  // namespace plovern_lib::analytics
