// 1,000 small GETs against the stand-in cloud server on 127.0.0.1, one after
// another and 50 at a time, through the whole request road (sharing table,
// logging hook, status mapping, JSON reading).

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "desktop/cloud/client.h"
#include "testing/cloud_server.h"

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
  plovern_testing::CloudServer server{80};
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

BENCHMARK(BM_ThousandGetsSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ThousandGetsFiftyAtATime)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
