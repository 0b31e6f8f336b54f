// 1,000 small GETs against the stand-in cloud server on 127.0.0.1, one after
// another and 50 at a time, through the whole request road (sharing table,
// logging hook, status mapping, JSON reading).

#include <benchmark/benchmark.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/child_processes.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/fan_out.h"
#include "json/record.h"
#include "testing/cloud_server.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib::cloud;

struct Small {
  std::string id;
};

}  // namespace

namespace plovern_core::json {
template <>
inline constexpr auto description<Small> = record<Small>("bench::Small", json::open, "",
                                                         field("id", &Small::id, json::required));
}  // namespace plovern_core::json

namespace {

struct Setup {
  // Every kept-alive connection holds a thread of the stand-in: enough for
  // the lanes' connections and a cold burst's at once.
  plovern_testing::CloudServer server{256};
  CloudConnection conn{server.url(),
                       [](LogLevel, std::string_view, std::string_view, const plovern_core::json::Json&) {}};
  Setup() {
    for (int i = 0; i < 50; ++i)
      server.on("GET", "/v1/small/" + std::to_string(i),
                plovern_testing::Reply::json(200, R"({"id":"s","n":1})"));
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

bool one_get(int lane, int i) {
  auto got = decode_cloud_json<Small>(setup().conn, Method::get,
                                      "/v1/small/" + std::to_string(lane) + "?i=" + std::to_string(i),
                                      std::nullopt, std::string("token"));
  return got.has_value();
}

void BM_ThousandGetsSequential(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    int ok = 0;
    for (int i = 0; i < 1000; ++i) ok += one_get(0, i);
    if (ok != 1000) state.SkipWithError("a request failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ThousandGetsFiftyAtATime(benchmark::State& state) {
  setup();
  for (auto _ : state) {
    std::atomic<int> ok = 0;
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < 50; ++lane)
      lanes.emplace_back([lane, &ok] {
        for (int i = 0; i < 20; ++i) ok += one_get(lane, i);
      });
    for (auto& t : lanes) t.join();
    if (ok != 1000) state.SkipWithError("a request failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

std::string small_path(int i) {
  return "/v1/small/" + std::to_string(i % 50) + "?i=" + std::to_string(i);
}

// From a cold client (no connection open yet), on one multi handle.
void BM_ThousandGetsFanOutFromCold(benchmark::State& state) {
  setup();
  std::vector<CloudRequest> requests(1000);
  for (int i = 0; i < 1000; ++i) {
    requests[i].path = small_path(i);
    requests[i].token = "token";
  }
  for (auto _ : state) {
    CloudConnection cold{setup().server.url(), [](LogLevel, std::string_view, std::string_view,
                                                  const plovern_core::json::Json&) {}};
    auto got = fan_out(cold, requests, {.in_flight = 50});
    int ok = 0;
    for (const auto& o : got.outcomes) {
      if (!o) continue;
      ok += plovern_core::json::from_text<Small>(o->body).has_value();
    }
    if (ok != 1000) state.SkipWithError("a request failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// curl's own parallel mode against the same stand-in: a whole curl process.
void BM_ThousandGetsCurlParallel(benchmark::State& state) {
  setup();
  plovern_lib::testing::TestFolder folder;
  const auto config = folder.path() / "urls.txt";
  {
    std::ofstream out(config);
    out << "header = \"Authorization: Bearer token\"\n";
    for (int i = 0; i < 1000; ++i)
      out << "url = \"" << setup().server.url() << small_path(i) << "\"\noutput = \"/dev/null\"\n";
  }
  std::string file = config.string();
  for (auto _ : state) {
    // Compressed answers asked for, as the client asks for them.
    if (!plovern_bench::run_to_success(state, {"curl", "--silent", "--fail", "--compressed", "--parallel",
                                               "--parallel-max", "50", "--config", file}))
      break;
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_ThousandGetsSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ThousandGetsFiftyAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ThousandGetsFanOutFromCold)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->Iterations(3);
BENCHMARK(BM_ThousandGetsCurlParallel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(3)
    ->Iterations(3);

}  // namespace
