// The four report builders over a large span of facts (200,000 collected
// activities, 20,000 standings, 300,000 charges, 365 days), and the time to
// read each answer's text into its facts.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "desktop/analytics/costs.h"
#include "desktop/analytics/coverage.h"
#include "desktop/analytics/engagement.h"
#include "desktop/analytics/usage.h"
#include "desktop/remote/analytics.h"
#include "json/record.h"

namespace {

using namespace plovern_lib;
namespace facts = remote::analytics;

constexpr std::int64_t bench_now = 1'792'584'000'000;  // 2026-10-21 12:00 UTC
constexpr std::int64_t bench_day = 86'400'000;

// Built on first use and kept for the whole process. The clock is the fixed bench_now, so days and
// day keys come out the same on whatever date the benchmark runs.
const analytics::Calendar& bench_calendar() {
  static const analytics::Calendar calendar(*schedule::Zone::named("Europe/Berlin"), bench_now);
  return calendar;
}

// Steps row i back from bench_now by whole days and then by seconds. With i below n the day step
// runs from 0 to 364, and the seconds stay under a day, so no row is 365 days old. For i = 100,000
// of 200,000: 182 days back, then 13,600 seconds, which gives 08:13:20 UTC. Times are not sorted,
// since the seconds start again at every 86,400th row. n must not be zero.
std::int64_t spread(std::size_t i, std::size_t n) {
  return bench_now - std::int64_t(i * 365 / n) * bench_day - std::int64_t(i % 86'400) * 1000;
}

// The static is filled by the first call, which the benchmarks make before their timed loop, so
// building the rows is never measured, even when the library runs a benchmark function several
// times.
const facts::CostFacts& cost_facts() {
  static const facts::CostFacts f = [] {
    facts::CostFacts out;
    for (std::size_t i = 0; i < 300'000; ++i) {
      const auto day = bench_calendar().local_day_of(spread(i, 300'000));
      // 300,000 charges over 20,000 leads give each lead 15, some 24 days apart, so grouping by
      // lead has to join rows that lie far from each other.
      out.charges.push_back({fmt::format("lead-{}", i % 20'000), analytics::day_key(*day), 0.001, 1});
      // Posted and responded rows reuse the lead and day of a charge, so each one has a charge to
      // match. 3 shares no factor with 20,000, so each lead gets five posted rows.
      if (i % 3 == 0) out.posted.push_back({fmt::format("lead-{}", i % 20'000), analytics::day_key(*day), 1});
      if (i % 11 == 0)
        out.responded.push_back({fmt::format("lead-{}", i % 20'000), analytics::day_key(*day), 1});
    }
    return out;
  }();
  return f;
}

const facts::EngagementFacts& engagement_facts() {
  static const facts::EngagementFacts f = [] {
    facts::EngagementFacts out;
    const plovern_core::proposals::Status statuses[] = {
        plovern_core::proposals::Status::writing, plovern_core::proposals::Status::written,
        plovern_core::proposals::Status::failed, plovern_core::proposals::Status::cancelled};
    // The steps 4, 5, 7 and 9 share no factor, so these statuses and flags meet in every
    // combination. The last flag follows the status: it is set just for writing and failed.
    for (std::size_t i = 0; i < 200'000; ++i)
      out.collected.push_back(
          {spread(i, 200'000), statuses[i % 4], i % 5 == 0, i % 7 == 0, i % 9 == 0, i % 2 == 0});
    // The first time lies 200 days before the spread, so it reaches past the 365 days of the other
    // facts. Every tenth row has a second time, exactly 200 days after its first; the others have
    // none.
    for (std::size_t i = 0; i < 20'000; ++i)
      out.standings.push_back({spread(i, 20'000) - 200 * bench_day,
                               i % 10 == 0 ? std::optional<std::int64_t>(spread(i, 20'000)) : std::nullopt,
                               i % 2 == 0, i % 3 == 0, i % 4 == 0, i % 5 == 0});
    return out;
  }();
  return f;
}

const facts::CoverageFacts& coverage_facts() {
  static const facts::CoverageFacts f = [] {
    facts::CoverageFacts out;
    out.run_budget_cents = 500;
    const plovern_core::priority::Tier tiers[] = {
        plovern_core::priority::Tier::fresh, plovern_core::priority::Tier::active,
        plovern_core::priority::Tier::quiet, plovern_core::priority::Tier::dormant};
    // Two runs a day: r * 365 / 730 is r / 2, so runs 0 and 1 fall on the same day, one second
    // apart.
    for (std::size_t r = 0; r < 730; ++r) {
      models::runs::Run run;
      run.id = fmt::format("run-{}", r);
      run.started_at = spread(r, 730);
      run.planned_tiers = priority::Tiers{10, 200, 300, 900};
      // Pushed as a copy, not moved, because the checks below still read run.id to tie themselves
      // to this run.
      out.runs.push_back(run);
      // Four tiers by three sources make 12 checks a run, 8,760 in all.
      for (std::size_t t = 0; t < 4; ++t)
        for (auto source : {plovern_core::scrapes::Source::posts, plovern_core::scrapes::Source::comments,
                            plovern_core::scrapes::Source::reactions})
          out.checks.push_back({run.id, tiers[t], source, 5, 100, 90, 0.09});
    }
    return out;
  }();
  return f;
}

const facts::UsageFacts& usage_facts() {
  static const facts::UsageFacts f = [] {
    facts::UsageFacts out;
    out.run_budget_cents = 250;
    // Both lists use the same times, about 274 rows of each kind a day.
    for (std::size_t i = 0; i < 100'000; ++i) {
      out.researches.push_back({"https://www.linkedin.com/in/x", true, 10, 10, 21, 0.05, spread(i, 100'000)});
      out.lookups.push_back({"https://www.linkedin.com/company/x", 0.01, spread(i, 100'000)});
    }
    return out;
  }();
  return f;
}

void BM_CostsReport(benchmark::State& s) {
  const auto& f = cost_facts();
  for (auto _ : s) benchmark::DoNotOptimize(analytics::costs::build_costs(f, bench_calendar().today()));
}
BENCHMARK(BM_CostsReport)->Unit(benchmark::kMillisecond);

void BM_EngagementReport(benchmark::State& s) {
  const auto& f = engagement_facts();
  const auto& calendar = bench_calendar();
  for (auto _ : s) {
    // Both builders run in one iteration, so the time reported is their sum; working out the start
    // of the range is part of it.
    benchmark::DoNotOptimize(
        analytics::engagement_days(f.collected, calendar.days_back_start(365), calendar));
    benchmark::DoNotOptimize(analytics::leads::count_leads(f.standings, calendar));
  }
}
BENCHMARK(BM_EngagementReport)->Unit(benchmark::kMillisecond);

void BM_CoverageReport(benchmark::State& s) {
  const auto& f = coverage_facts();
  for (auto _ : s) benchmark::DoNotOptimize(coverage::measure_coverage(f.run_budget_cents, f.runs, f.checks));
}
BENCHMARK(BM_CoverageReport)->Unit(benchmark::kMillisecond);

void BM_UsageReport(benchmark::State& s) {
  const auto& f = usage_facts();
  const auto& calendar = bench_calendar();
  // The dates are listed once, before the loop, so only the two passes over the rows are timed.
  const auto dates = analytics::dates_through(calendar.days_back_start(365), calendar.today());
  for (auto _ : s) {
    benchmark::DoNotOptimize(budget::research_days(f.researches, dates, calendar));
    benchmark::DoNotOptimize(budget::lookup_days(f.lookups, dates, calendar));
  }
}
BENCHMARK(BM_UsageReport)->Unit(benchmark::kMillisecond);

// Writes the facts to text once, outside the timing, then times reading that text back into a T.
// The bytes counter is the plain length of the text, not a rate.
template <class T>
void read_answer(benchmark::State& s, const T& value) {
  const std::string text = plovern_core::json::to_text(value);
  s.counters["bytes"] = double(text.size());
  for (auto _ : s) benchmark::DoNotOptimize(plovern_core::json::from_text<T>(text));
}
void BM_ReadCostFacts(benchmark::State& s) {
  read_answer(s, cost_facts());
}
BENCHMARK(BM_ReadCostFacts)->Unit(benchmark::kMillisecond);
void BM_ReadEngagementFacts(benchmark::State& s) {
  read_answer(s, engagement_facts());
}
BENCHMARK(BM_ReadEngagementFacts)->Unit(benchmark::kMillisecond);
void BM_ReadCoverageFacts(benchmark::State& s) {
  read_answer(s, coverage_facts());
}
BENCHMARK(BM_ReadCoverageFacts)->Unit(benchmark::kMillisecond);
void BM_ReadUsageFacts(benchmark::State& s) {
  read_answer(s, usage_facts());
}
BENCHMARK(BM_ReadUsageFacts)->Unit(benchmark::kMillisecond);

}  // namespace
