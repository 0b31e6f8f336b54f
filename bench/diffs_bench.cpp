// A diff's snapshot of 3,000 changed files holding 30 MB of patches, read
// from the stand-in cloud server on 127.0.0.1 through request_diff_snapshot:
// the request road, the answer's 30 MB and the reading of every file.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "desktop/cloud/client.h"
#include "desktop/cloud/session.h"
#include "desktop/remote/diffs.h"
#include "json/json.h"
#include "testing/cloud_server.h"

namespace {

using namespace plovern_lib;

constexpr int files = 3000;
constexpr std::size_t patch_bytes = 30'000'000 / files;

std::string snapshot_answer() {
  // A patch's lines as GitHub sends them: hunks, quotes and tabs to escape.
  std::string patch = "@@ -1,4 +1,5 @@\n";
  while (patch.size() < patch_bytes) patch += "+\tconst std::string label = \"added line\";\n";
  patch.resize(patch_bytes);
  plovern_core::json::Json list = plovern_core::json::Json::array();
  for (int i = 0; i < files; ++i)
    list.push_back({{"path", "src/module_" + std::to_string(i) + "/file.cpp"},
                    {"status", "modified"},
                    {"additions", 120},
                    {"deletions", 4},
                    {"patch", patch},
                    {"previous", nullptr}});
  return plovern_core::json::Json{{"files", std::move(list)}, {"truncated", false}}.dump();
}

struct Setup {
  plovern_testing::CloudServer server;
  cloud::OrgSession session;
  Setup() {
    // The stand-in's HTTP library brotli-compresses "application/json" for a
    // client that accepts it, which costs seconds of its own CPU for 30 MB and
    // is the server's cost, not the read's. A charset parameter keeps the body
    // plain, so the figure is the request road and the reading alone.
    auto reply = plovern_testing::Reply::json(200, snapshot_answer());
    reply.content_type = "application/json; charset=utf-8";
    server.on("GET", "/v1/orgs/o1/diffs/d1/files", std::move(reply));
    auto conn = std::make_shared<cloud::CloudConnection>(
        server.url(), [](cloud::LogLevel, std::string_view, std::string_view, const plovern_core::json::Json&) {});
    auto client = std::make_shared<cloud::CloudClient>(conn, "bench", std::make_unique<cloud::MemorySessionStore>());
    session = {"tok", "o1", client};
  }
};

void BM_DiffSnapshot3000Files30MB(benchmark::State& state) {
  static Setup setup;
  for (auto _ : state) {
    auto snapshot = remote::diffs::request_diff_snapshot(setup.session, "d1");
    if (!snapshot || !*snapshot || (*snapshot)->files.size() != files) state.SkipWithError("the snapshot did not read");
    benchmark::DoNotOptimize(snapshot);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(files * patch_bytes));
}
BENCHMARK(BM_DiffSnapshot3000Files30MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
