// A diff's snapshot of 3,000 changed files holding 30 MB of patches, read
// from the stand-in cloud server on 127.0.0.1 through request_diff_snapshot:
// the request road, the answer's 30 MB and the reading of every file. Then
// the same snapshot as read_diff_files answers an agent (20 patches kept),
// and the size check of a GraphQL answer of 100,000 characters.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "desktop/cloud/client.h"
#include "desktop/cloud/session.h"
#include "desktop/mcp/github.h"
#include "desktop/mcp/pulls.h"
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

// The snapshot read, then all but 20 named patches freed, as the tool does.
void BM_ReadDiffFiles20Named(benchmark::State& state) {
  static Setup setup;
  std::vector<std::string> paths;
  for (int i = 0; i < 20; ++i) paths.push_back("src/module_" + std::to_string(i * 150) + "/file.cpp");
  for (auto _ : state) {
    auto snapshot = remote::diffs::request_diff_snapshot(setup.session, "d1");
    if (!snapshot || !*snapshot) {
      state.SkipWithError("the snapshot did not read");
      break;
    }
    mcp::pulls::keep_named_patches((*snapshot)->files, paths);
    benchmark::DoNotOptimize(snapshot);
  }
}
BENCHMARK(BM_ReadDiffFiles20Named)->Unit(benchmark::kMillisecond)->UseRealTime();

// A GraphQL answer of 100,000 characters (a tenth of them two-byte), written
// compact, counted and read: the whole check an answer at the limit passes.
void BM_GithubAnswerAtTheLimit(benchmark::State& state) {
  plovern_core::json::Json nodes = plovern_core::json::Json::array();
  std::size_t size = 0;
  while (size < 99'000) {
    std::string title = "Merged: résumé of the release, item " + std::to_string(nodes.size());
    size += title.size() + 12;
    nodes.push_back({{"title", std::move(title)}});
  }
  const plovern_core::json::Json answer = {{"data", {{"search", {{"nodes", std::move(nodes)}}}}}};
  const auto count = mcp::github::scalar_count(answer.dump());
  if (count > mcp::github::answer_limit) state.SkipWithError("the answer is over the limit");
  for (auto _ : state) {
    auto read = mcp::github::read_github_answer(answer, {"tok-bench"});
    if (!read) state.SkipWithError("the answer did not read");
    benchmark::DoNotOptimize(read);
  }
  state.counters["characters"] = static_cast<double>(count);
}
BENCHMARK(BM_GithubAnswerAtTheLimit)->Unit(benchmark::kMicrosecond);

}  // namespace
