// Knowledge kept on this computer: converting 10 MiB of HTML to Markdown
// (goal: under 1 s, beside gumbo's bare parse of the page), counting the readable files of a folder of 20,000
// (goal: under 100 ms), and the knowledge view when nothing changed on the
// server, against the stand-in cloud (goal: two requests, the list and the
// member's settings; its "requests" counter is per view).

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <gumbo.h>

#include <fstream>

#include "desktop/knowledge/markdown.h"
#include "desktop/knowledge/readable.h"
#include "desktop/state/knowledge.h"
#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib;
using plovern_testing::Reply;

// Talks, one after another, up to 10 MiB.
const std::string& ten_mib_page() {
  static const std::string html = [] {
    std::string html =
        "<html><head><title>Talks</title><script>var x = 1;</script></head><body><nav>Home</nav>";
    for (int i = 0; html.size() < 10u * 1024 * 1024; ++i)
      html += fmt::format(
          "<h2>Talk {}</h2><p>Mira Kestel on <b>bridges</b> and <i>the people</i> who build them, "
          "<a href=\"https://x.io/t/{}\">slides</a>.</p><ul><li>Cairo</li><li>Lagos<ol><li>day "
          "{}</li></ol></li></ul>"
          "<table><tr><th>when</th><th>where</th></tr><tr><td>{}</td><td>Hall</td></tr></table>",
          i, i, i % 31, i);
    return html + "</body></html>";
  }();
  return html;
}

void BM_ConvertTenMiBOfHtml(benchmark::State& bench) {
  const std::string& html = ten_mib_page();
  for (auto _ : bench) {
    auto markdown = knowledge::convert_html_to_markdown(html);
    if (!markdown) bench.SkipWithError(markdown.error().c_str());
    benchmark::DoNotOptimize(markdown);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * html.size()));
}
BENCHMARK(BM_ConvertTenMiBOfHtml)->Unit(benchmark::kMillisecond);

// The anchor, and the floor of the conversion: gumbo's own parse of the same
// page into its tree, with its own allocator (freeing the tree is not
// timed). No conversion can take less, since each reads the page through
// this parse.
void BM_GumboParseOfTheTenMiBPage(benchmark::State& bench) {
  const std::string& html = ten_mib_page();
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  for (auto _ : bench) {
    GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
    benchmark::DoNotOptimize(output);
    bench.PauseTiming();
    gumbo_destroy_output(&options, output);
    bench.ResumeTiming();
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * html.size()));
}
BENCHMARK(BM_GumboParseOfTheTenMiBPage)->Unit(benchmark::kMillisecond);

// Pages built to make the parser's work grow faster than the page: tables
// nested 20,000 deep, 500,000 unclosed bold and italic pairs, divisions
// nested 1,000,000 deep. Run one at a time under `/usr/bin/time -v` for its
// peak memory (--benchmark_filter=HostilePage/0 and so on).
void BM_ConvertHostilePage(benchmark::State& bench) {
  const auto repeated = [](std::string_view piece, std::size_t times) {
    std::string out = "<p>The readable start.</p>";
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out + "deep words";
  };
  const std::string pages[] = {repeated("<table><tr><td>", 20'000), repeated("<b><i>", 500'000),
                               repeated("<div>", 1'000'000)};
  const std::string& html = pages[bench.range(0)];
  for (auto _ : bench) {
    auto markdown = knowledge::convert_html_to_markdown(html);
    if (!markdown) bench.SkipWithError(markdown.error().c_str());
    benchmark::DoNotOptimize(markdown);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * html.size()));
}
BENCHMARK(BM_ConvertHostilePage)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ScanFolderOfTwentyThousandFiles(benchmark::State& bench) {
  testing::TestFolder folder;
  const char* extensions[] = {"md", "txt", "pdf", "png", "csv", "zip", "html", "json"};
  for (int d = 0; d < 100; ++d) {
    const auto sub = folder.path() / fmt::format("part-{:03}", d) / (d % 3 == 0 ? "deeper" : "");
    std::filesystem::create_directories(sub);
    for (int f = 0; f < 200; ++f)
      std::ofstream(sub / fmt::format("note-{:03}.{}", f, extensions[f % 8])) << "x";
  }
  for (auto _ : bench) {
    auto scan = knowledge::scan_folder(folder.path());
    benchmark::DoNotOptimize(scan);
  }
}
BENCHMARK(BM_ScanFolderOfTwentyThousandFiles)->Unit(benchmark::kMillisecond);

void BM_KnowledgeViewWithNothingNew(benchmark::State& bench) {
  plovern_testing::CloudServer server;
  testing::TestFolder folder;
  server.on("GET", "/v1/orgs/o1/knowledge",
            Reply::json(200, R"({"files":[{"name":"cv.md","bytes":4,"updatedAt":1}],"links":[]})"));
  server.on("GET", "/v1/orgs/o1/files", Reply::json(200, R"({"data":"IyBDVg=="})"));
  server.on("GET", "/v1/orgs/o1/me/settings",
            Reply::json(200, R"({"model":"claude-sonnet-5-5","effort":"high","autoReact":false,"autoRepost":false,)"
                             R"("scheduling":true,"advanced":false,"timeZone":"Europe/Berlin","folders":[],)"
                             R"("pace":{"pausedUntil":null,"minGapMinutes":10,"maxGapMinutes":20,"mostADay":null,)"
                             R"("strikes":0}})"));
  auto store = std::make_unique<cloud::MemorySessionStore>();
  (void)store->save(cloud::Saved{"tok", "o1"});
  auto client = std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>(server.url()), "bench",
                                              std::move(store));
  auto state = testing::make_test_state(client);
  state->knowledge->folder = folder.path() / "knowledge";
  std::filesystem::create_directories(state->knowledge->folder / "files");
  std::filesystem::create_directories(state->knowledge->folder / "links");
  // The first view brings the copy up to date; the timed ones find nothing new.
  if (!state::knowledge_view(*state, {})) bench.SkipWithError("the first view failed");
  const auto before = server.requests().size();
  for (auto _ : bench) {
    auto view = state::knowledge_view(*state, {});
    if (!view) bench.SkipWithError(view.error().c_str());
    benchmark::DoNotOptimize(view);
  }
  bench.counters["requests"] = benchmark::Counter(static_cast<double>(server.requests().size() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KnowledgeViewWithNothingNew)->Unit(benchmark::kMillisecond);

}  // namespace
