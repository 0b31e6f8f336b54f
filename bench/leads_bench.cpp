// The leads query over a warm snapshot of 20,000 leads: a page and the counts
// by tier, each with a regular expression over the four texts, through the
// state's operations (the snapshot already kept, so no request is sent).

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <vector>

#include "desktop/state/leads.h"
#include "desktop/state/test_state.h"

namespace {

using namespace plovern_lib;

constexpr std::int64_t now = 1'800'000'000'000;
constexpr std::int64_t day = 86'400'000;
constexpr std::size_t lead_count = 20'000;

const char* const first_names[] = {"Orvel", "Maya", "Dina", "Karim", "Lena", "Tomas", "Aya", "Jon"};
const char* const roles[] = {"Recruiter",  "Head of Payments", "CTO",      "Fintech founder",
                             "HR partner", "Sales lead",       "Engineer", "Designer"};
const char* const places[] = {"Cairo, Egypt", "Berlin, Germany", "Lagos, Nigeria", "Lisbon, Portugal"};

struct BenchLeads {
  std::vector<models::leads::Lead> leads;
  std::vector<remote::leads::Candidate> candidates;
};

BenchLeads bench_leads(std::size_t count = lead_count) {
  std::vector<models::leads::Lead> leads;
  std::vector<remote::leads::Candidate> candidates;
  for (std::size_t i = 0; i < count; ++i) {
    models::leads::Lead lead;
    lead.id = fmt::format("lead-{:05}", i);
    lead.owner_id = fmt::format("u{}", i % 7);
    lead.linkedin_url = fmt::format("https://www.linkedin.com/in/{}-{}", first_names[i % 8], i);
    lead.name = fmt::format("{} {}", first_names[(i / 3) % 8], i);
    lead.headline = fmt::format("{} at Company {}", roles[(i / 5) % 8], i % 300);
    if (i % 4 != 0) lead.location = places[i % 4];
    lead.created_at = now - static_cast<std::int64_t>(count - i) * 60'000;
    lead.tag_ids = {fmt::format("t{}", i % 5)};
    leads.push_back(std::move(lead));
    if (i % 10 == 9) continue;  // a tenth are no run candidates
    remote::leads::Candidate c;
    c.lead_id = fmt::format("lead-{:05}", i);
    c.looked_up = i % 3 != 0;
    if (i % 6 != 0) c.posted_at = now - static_cast<std::int64_t>(i % 90) * day;
    if (i % 2 == 0) c.checked_at = now - static_cast<std::int64_t>(i % 5) * day;
    c.high = i % 11 == 0 ? 1 : 0;
    c.medium = i % 4 == 0 ? 2 : 0;
    c.tags = {fmt::format("a{}", i % 9)};
    candidates.push_back(std::move(c));
  }
  return {std::move(leads), std::move(candidates)};
}

std::shared_ptr<AppState> warm_state(std::size_t count = lead_count) {
  auto store = std::make_unique<cloud::MemorySessionStore>();
  (void)store->save(cloud::Saved{"tok", "o1"});
  auto conn = std::make_shared<cloud::CloudConnection>(
      "http://127.0.0.1:9", [](cloud::LogLevel, std::string_view, std::string_view, const Json&) {});
  auto client = std::make_shared<CloudClient>(conn, "bench", std::move(store));
  auto state = testing::make_test_state(client);
  state->clocks.steady = [] { return std::chrono::steady_clock::time_point{}; };
  auto [leads, candidates] = bench_leads(count);
  auto ranked = state::ranked_leads(std::move(candidates), {"a3", "a1"}, now, monitor::computer_local_day());
  auto snapshot =
      std::make_shared<search::LeadsSnapshot>(std::move(leads), std::move(ranked), state->clocks.steady());
  snapshot->org = "o1";
  snapshot->token = "tok";
  state->leads.snapshot = std::move(snapshot);
  return state;
}

search::Query query_with(const char* regex) {
  search::Query query;
  query.regex = regex;
  return query;
}

void list_leads(benchmark::State& bench, const char* regex, bool run_order) {
  auto state = warm_state();
  auto query = query_with(regex);
  if (run_order) query.order = search::Order::run;
  for (auto _ : bench) {
    auto page = state::list_leads(*state, query);
    if (!page) bench.SkipWithError(page.error().c_str());
    benchmark::DoNotOptimize(page);
  }
}

// Each call with an expression the snapshot has not met: the one pass of the
// expression over every lead that the later pages and counts reuse. The
// anchor, in the same run, is the same expression on the old road, one search
// per lead and text: a flag group naming `m` keeps it there, and means
// nothing more in an expression without `^` or `$`.
void list_leads_new_expression(benchmark::State& bench, bool old_road) {
  auto state = warm_state();
  std::size_t n = 0;
  for (auto _ : bench) {
    auto query = query_with("");
    query.regex = old_road ? fmt::format("(?i)(?m:fintech|payments|zz{})", n++)
                           : fmt::format("(?i)fintech|payments|zz{}", n++);
    auto page = state::list_leads(*state, query);
    if (!page) bench.SkipWithError(page.error().c_str());
    benchmark::DoNotOptimize(page);
  }
  // What the snapshot keeps for the one pass, beside the bytes of the leads'
  // texts themselves (each with its line break).
  const auto& kept = *state->leads.snapshot;
  const std::size_t index = kept.texts.capacity() + sizeof(std::uint32_t) * (kept.text_at.capacity() +
                                                                             kept.leads_at.capacity() +
                                                                             kept.text_leads.capacity() +
                                                                             kept.broken.capacity());
  std::size_t texts = 0;
  for (const auto& lead : kept.leads) {
    texts += lead.linkedin_url.size() + 1;
    for (const auto* field : {&lead.name, &lead.headline, &lead.location}) texts += *field ? (*field)->size() + 1 : 0;
  }
  bench.counters["kept_KiB"] = static_cast<double>(index) / 1024;
  bench.counters["texts_KiB"] = static_cast<double>(texts) / 1024;
}

// Making the snapshot of leads already read, once for each time they are
// read: the texts lower-cased and the distinct ones joined.
void make_snapshot(benchmark::State& bench) {
  const auto made = bench_leads();
  for (auto _ : bench) {
    bench.PauseTiming();
    auto leads = made.leads;
    bench.ResumeTiming();
    auto snapshot = std::make_unique<search::LeadsSnapshot>(std::move(leads), std::vector<search::RankedLead>{},
                                                            std::chrono::steady_clock::time_point{});
    benchmark::DoNotOptimize(snapshot->texts.data());
    bench.PauseTiming();
    snapshot.reset();
    bench.ResumeTiming();
  }
}

// Past ten thousand leads: a warm page in run order and a warm count, each
// at 10,000 leads and at 100,000 in the same run, the smaller the anchor the
// larger is measured against. The states are made once for every round.
std::shared_ptr<AppState> kept_warm_state(std::size_t leads) {
  static std::map<std::size_t, std::shared_ptr<AppState>> states;
  auto& state = states[leads];
  if (!state) state = warm_state(leads);
  return state;
}

void run_order_page_by_leads(benchmark::State& bench) {
  auto state = kept_warm_state(static_cast<std::size_t>(bench.range(0)));
  auto query = query_with("(?i)fintech|payments");
  query.order = search::Order::run;
  (void)state::list_leads(*state, query);
  for (auto _ : bench) {
    auto page = state::list_leads(*state, query);
    if (!page) bench.SkipWithError(page.error().c_str());
    benchmark::DoNotOptimize(page);
  }
}

void count_by_leads(benchmark::State& bench) {
  auto state = kept_warm_state(static_cast<std::size_t>(bench.range(0)));
  auto query = query_with("(?i)fintech|payments");
  (void)state::count_leads(*state, query);
  for (auto _ : bench) {
    auto counts = state::count_leads(*state, query);
    if (!counts) bench.SkipWithError(counts.error().c_str());
    benchmark::DoNotOptimize(counts);
  }
}

void count_leads(benchmark::State& bench, const char* regex) {
  auto state = warm_state();
  auto query = query_with(regex);
  for (auto _ : bench) {
    auto counts = state::count_leads(*state, query);
    if (!counts) bench.SkipWithError(counts.error().c_str());
    benchmark::DoNotOptimize(counts);
  }
}

BENCHMARK_CAPTURE(list_leads, anchored_no_case, "(?i)^orvel", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(list_leads, alternatives, "fintech|payments", false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(list_leads, alternatives_run_order, "(?i)fintech|payments", true)
    ->Unit(benchmark::kMicrosecond);
// Wall time and the CPU time of every thread, min and median of the rounds.
void first_calls(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->UseRealTime()->MeasureProcessCPUTime()->Repetitions(7);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
}
BENCHMARK_CAPTURE(list_leads_new_expression, one_pass, false)->Apply(first_calls);
BENCHMARK_CAPTURE(list_leads_new_expression, old_road_anchor, true)->Apply(first_calls);
BENCHMARK(make_snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(count_leads, anchored_no_case, "(?i)^orvel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(count_leads, alternatives, "(?i)fintech|payments")->Unit(benchmark::kMicrosecond);
void by_leads(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Arg(10'000)->Arg(100'000)->Repetitions(5);
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::ranges::min_element(v); });
}
BENCHMARK(run_order_page_by_leads)->Apply(by_leads);
BENCHMARK(count_by_leads)->Apply(by_leads);

}  // namespace
