// "@" searching everywhere with warm caches: 1,000 members, three pages of
// publications, a strategy of 200 parts, a few channels and leads kept;
// ideas and assets still come from the stand-in cloud, as each search asks
// the server for them.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "desktop/state/references.h"
#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"

namespace {

using namespace plovern_lib;
using plovern_testing::Reply;

// Fills a cache slot directly, with no request made. The entry carries "tok" and "o1", the same
// pair warm_state saves in the session store, so that it belongs to the session the search runs
// under.
template <class T>
void keep(Recent<T>& recent, T value) {
  recent.kept = typename Recent<T>::Kept{std::make_shared<const T>(std::move(value)), {}, "tok", "o1"};
}

// Members are destroyed in reverse order, so state lets go of its client before the server that
// client talks to goes away.
struct Warm {
  plovern_testing::CloudServer server;
  std::shared_ptr<AppState> state;
};

// Builds the state in one go, before any timing. The order matters in two places: the session is
// saved before the store is moved into the client, and the clock is replaced before the leads
// snapshot is stamped with it.
std::unique_ptr<Warm> warm_state() {
  auto warm = std::make_unique<Warm>();
  // Both lists come back empty, so ideas and assets cost a search their requests but add no
  // entries to look through.
  warm->server.on("GET", "/v1/orgs/o1/ideas", Reply::json(200, R"({"ideas":[],"next":null})"));
  warm->server.on("GET", "/v1/orgs/o1/assets", Reply::json(200, R"({"assets":[],"next":null})"));
  auto store = std::make_unique<cloud::MemorySessionStore>();
  (void)store->save(cloud::Saved{"tok", "o1"});
  auto conn = std::make_shared<cloud::CloudConnection>(
      warm->server.url(), [](cloud::LogLevel, std::string_view, std::string_view, const Json&) {});
  auto client = std::make_shared<CloudClient>(conn, "bench", std::move(store));
  auto& state = warm->state = testing::make_test_state(client);
  // This clock stands still at its epoch, so by it nothing kept here grows older, however long the
  // benchmark runs.
  state->clocks.steady = [] { return std::chrono::steady_clock::time_point{}; };

  std::vector<cloud::Member> members;
  // The query's "member9" stands in 111 of these addresses: member9 itself, 10 from member90 to
  // member99 and 100 from member900 to member999.
  for (int i = 0; i < 1000; ++i)
    members.push_back({fmt::format("u{}", i), fmt::format("member{}@acme.io", i), "M", std::nullopt,
                       cloud::Role::member, 1});
  keep(state->recent_members, std::move(members));
  keep(state->recent_me, cloud::User{"u0", "member0@acme.io", "Ann", std::nullopt});
  std::vector<plovern_core::publications::Listed> posts;
  for (int i = 0; i < 60; ++i) {
    plovern_core::publications::Listed p;
    p.id = fmt::format("p{}", i);
    // "hire" stands only in the second line, since "Hiring" does not contain it.
    p.content = fmt::format("Hiring is a team sport, week {}.\nMore about how we hire and grow.", i);
    posts.push_back(std::move(p));
  }
  keep(state->recent_publications, std::move(posts));
  std::vector<plovern_core::channels::Channel> channels(6);
  for (std::size_t i = 0; i < channels.size(); ++i) channels[i].platform_id = fmt::format("linkedin-{}", i);
  keep(state->recent_channels, std::move(channels));
  Json strategy = Json::object();
  // A section counts as a part beside its nine keys: 20 * (1 + 9) = 200.
  for (int part = 0; part < 20; ++part) {
    Json inner = Json::object();
    for (int key = 0; key < 9; ++key) inner[fmt::format("innerKey{}", key)] = "text";
    strategy[fmt::format("sectionNumber{}", part)] = std::move(inner);
  }
  keep(state->recent_org_strategy, strategy);  // 20 sections of 9: 200 parts
  keep(state->recent_own_strategy, Json::object());
  auto snapshot = std::make_shared<search::LeadsSnapshot>(std::vector<models::leads::Lead>{},
                                                          std::vector<search::RankedLead>{}, state->clocks.steady());
  // The snapshot does not pass through keep, so it gets the same org and token here, before the
  // state holds it.
  snapshot->org = "o1";
  snapshot->token = "tok";
  state->leads.snapshot = std::move(snapshot);
  return warm;
}

void search_everywhere(benchmark::State& bench) {
  auto warm = warm_state();
  for (auto _ : bench) {
    auto page = state::search_references(*warm->state, "hire member9", std::nullopt, std::nullopt);
    if (!page) bench.SkipWithError(page.error().c_str());
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(search_everywhere)->Unit(benchmark::kMillisecond);

}  // namespace
