// settle_activities naming 100,000 ids against the stand-in cloud on
// 127.0.0.1: the whole call (100 requests of 1,000 ids, one after another,
// each answered with the ids it named), and the reckoning of its Many alone.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop/account/session_file.h"
#include "desktop/state/bulk.h"
#include "desktop/state/test_state.h"
#include "json/json.h"
#include "testing/cloud_server.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib;
using plovern_core::json::Json;

constexpr std::size_t named = 100'000;

// Distinct ids, "activity-0" to "activity-99999", so a count of ids equals a count of rows.
std::vector<std::string> ids() {
  std::vector<std::string> out;
  out.reserve(named);
  for (std::size_t i = 0; i < named; ++i) out.push_back("activity-" + std::to_string(i));
  return out;
}

// The state is declared last and so destroyed first, while the server and folder its client was
// given still exist.
struct Setup {
  plovern_testing::CloudServer server;
  testing::TestFolder folder;
  std::shared_ptr<AppState> state;
  Setup() {
    // Echoing the ids of each request is what lets the call's done count reach the full 100,000.
    server.on("POST", "/v1/orgs/o1/activities/settle", [](const plovern_testing::Recorded& r) {
      return plovern_testing::Reply::json(200, Json{{"ids", Json::parse(r.body)["ids"]}}.dump());
    });
    const auto session = folder.path() / "session.json";
    // The temporary stream closes at the end of this statement, so the session is fully written
    // before its mode is set and the store gets the path.
    std::ofstream(session, std::ios::binary) << R"({"token":"tok","org":"o1"})";
    ::chmod(session.c_str(), 0600);
    auto conn = std::make_shared<cloud::CloudConnection>(server.url());
    auto client = std::make_shared<CloudClient>(conn, "Plovern on box",
                                                std::make_unique<account::FileSessionStore>(session));
    state = testing::make_test_state(client);
  }
};

void BM_SettleHundredThousandIds(benchmark::State& state) {
  // Static, so the server and state are made once although the library may call this function
  // repeatedly to settle on an iteration count.
  static Setup setup;
  const state::bulk::Activities selection = state::bulk::ActivityIds{ids()};
  for (auto _ : state) {
    auto many = state::settle_activities(*setup.state, selection);
    if (!many || many->done != named) state.SkipWithError("the call failed");
  }
  state.SetItemsProcessed(state.iterations() * named);
}
// Wall time, since the call spends much of its time waiting for the server's answers, which this
// thread's CPU time would leave out.
BENCHMARK(BM_SettleHundredThousandIds)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every named id reported but the last 1,000, which are skipped; each id
// named twice.
void BM_ReckonHundredThousand(benchmark::State& state) {
  auto asked = ids();
  auto reported = std::vector<std::string>(asked.begin(), asked.end() - 1000);
  // Only the reported 99,000 ids are named a second time; the last 1,000 stay single. That makes
  // 199,000 names.
  asked.insert(asked.end(), reported.begin(), reported.end());
  for (auto _ : state) {
    auto many = state::bulk::reckon_many(&asked, reported, state::bulk::not_unsettled);
    benchmark::DoNotOptimize(many);
    // Repeats must count once: 99,000 done and 1,000 skipped, where counting every name would give
    // 198,000 done.
    if (many.done != named - 1000 || many.skipped.size() != 1000) state.SkipWithError("wrong count");
  }
}
BENCHMARK(BM_ReckonHundredThousand)->Unit(benchmark::kMillisecond);

}  // namespace
