// A sent page of 5 MiB of HTML, 50,000 lines of text and 5,000 links: keeping
// it (cleaning its lines, its links once each), and grep_page over its text
// and over its HTML with a pattern that matches a few hundred times, through
// the tool as an agent calls it. Goal: each under 50 ms.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "desktop/mcp/tools.h"
#include "desktop/state/pages.h"
#include "desktop/state/test_state.h"

namespace {

using namespace plovern_lib;

const page::Page& big_page() {
  static const page::Page sent = [] {
    page::Page p{"https://www.linkedin.com/in/dana-whitlock/", "Dana Whitlock | LinkedIn", {}, {}, {}};
    const char* words[] = {"Founder", "at", "Acme", "payments", "team", "Cairo", "growth", "hiring", "product",
                           "CEO", "über", "data"};
    for (int i = 0; i < 50'000; ++i) {
      std::string line = fmt::format("{} {} {} {}", words[i % 12], words[(i * 7) % 12], words[(i * 5) % 12], i);
      if (i % 10 == 0) line = "   " + line + "   ";  // white space to clean
      if (i % 97 == 0) line = "";                      // blank lines dropped
      p.text += line;
      p.text += '\n';
    }
    for (int i = 0; i < 5'000; ++i) {
      // Every fifth link repeats one seen before.
      const int n = i % 5 == 4 ? i - 1 : i;
      p.links.push_back({fmt::format("Profile {}", n), fmt::format("https://www.linkedin.com/in/person-{}/", n)});
    }
    const std::size_t size = 5u * 1024 * 1024;
    p.html.reserve(size + 512);
    p.html = "<html><head><script>window.__data={\"profile\":\"dana\"}</script></head><body>";
    for (int i = 0; p.html.size() < size; ++i)
      p.html += fmt::format(R"(<div class="pv-entity__summary-info" data-urn="urn:li:fs:{}"><a href="/in/person-{}/">)"
                            R"(Person {}</a><span>{} at Acme</span></div>)",
                            i, i, i, i % 200 == 0 ? "Founder" : "Engineer");
    p.html += "</body></html>";
    return p;
  }();
  return sent;
}

std::shared_ptr<AppState> page_state() { return testing::make_test_state(nullptr); }

void BM_KeepPage(benchmark::State& bench) {
  auto state = page_state();
  for (auto _ : bench) {
    bench.PauseTiming();
    page::Page copy = big_page();
    bench.ResumeTiming();
    auto kept = state::keep_page(*state, std::move(copy));
    benchmark::DoNotOptimize(kept);
  }
}
BENCHMARK(BM_KeepPage)->Unit(benchmark::kMillisecond);

void grep_bench(benchmark::State& bench, std::string_view within, std::string_view pattern) {
  auto state = page_state();
  const auto kept = state::keep_page(*state, big_page());
  const Json args{{"pageId", kept->id}, {"pattern", pattern}, {"within", within}};
  const mcp::Tool* tool = mcp::full_tool_set().find("grep_page");
  for (auto _ : bench) {
    auto out = tool->call(*state, mcp::CallArgs{args, ""}, {});
    if (!out || (*out)["isError"] == true) bench.SkipWithError("grep_page failed");
    benchmark::DoNotOptimize(out);
  }
}

void BM_GrepPageText(benchmark::State& bench) { grep_bench(bench, "text", "founder|ceo"); }
BENCHMARK(BM_GrepPageText)->Unit(benchmark::kMillisecond);

void BM_GrepPageHtml(benchmark::State& bench) { grep_bench(bench, "html", "Founder at"); }
BENCHMARK(BM_GrepPageHtml)->Unit(benchmark::kMillisecond);

// A pattern no line holds: every line is tried, nothing is shown.
void BM_GrepPageTextNoMatch(benchmark::State& bench) { grep_bench(bench, "text", "zebra[0-9]+"); }
BENCHMARK(BM_GrepPageTextNoMatch)->Unit(benchmark::kMillisecond);

void BM_GrepPageHtmlNoMatch(benchmark::State& bench) { grep_bench(bench, "html", "zebra[0-9]+"); }
BENCHMARK(BM_GrepPageHtmlNoMatch)->Unit(benchmark::kMillisecond);

}  // namespace
