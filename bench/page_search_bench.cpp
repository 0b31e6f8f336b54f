// grep_page over HTML, through the tool as an agent calls it:
// - ordinary searches of a profile page (a name, profile links), the pace
//   every search should keep;
// - patterns that make every search scan the rest of the page: "a(?s:.*)z|a"
//   over a page of "a" (each "a" a match, each search looking for a "z" to
//   the end) and "price|cost.*\$" over "cost price " repeated (each "cost"
//   waiting for a "$");
// - a page whose plain first part is quick and whose rest of random "a" and
//   "b" turns "foo|a[ab]{200}c" over to the engine's slow path, answered as
//   is and cancelled part way;
// - the same page under patterns whose longest match is bounded but long
//   (a repeat of 4,000 characters), which turn the engine to its slow path
//   on the "a" and "b", answered as is and cancelled a second in: each
//   engine call of those must be small enough to end within a second.
// Goal: an answer within 10 seconds at any size, cut short where the pattern
// is too slow, and a cancel heard within a second. The sizes are modest; with
// PLOVERN_BENCH_FULL=1 they are the ones first seen.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <stop_token>
#include <string>
#include <thread>

#include "desktop/mcp/tools.h"
#include "desktop/state/pages.h"
#include "desktop/state/test_state.h"

namespace {

using namespace plovern_lib;
using std::chrono::duration;

const bool full = std::getenv("PLOVERN_BENCH_FULL") != nullptr;

std::string repeated(std::string_view unit, std::size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  out.resize(size);
  return out;
}

// A profile's markup, repeated: names, links, scripts' data.
std::string profile_html(std::size_t size) {
  std::string out;
  out.reserve(size + 512);
  for (int i = 0; out.size() < size; ++i)
    out += fmt::format(
        "<li class=\"entity-result\"><div data-urn=\"urn:li:member:{0}\"><a "
        "href=\"https://www.linkedin.com/in/"
        "person-{0}/?miniProfileUrn=urn%3Ali\" aria-hidden=\"false\"><span dir=\"ltr\">Person {0}</span></a>"
        "<p class=\"subtitle\">{1} at Company {0} · Greater Boston</p></div></li>\n",
        i, i % 50 == 0 ? "Founder" : "Engineer");
  out += "<footer><a href=\"https://www.linkedin.com/in/dana-whitlock/\">Dana Whitlock</a></footer>";
  return out;
}

// Plain text, then random "a" and "b" to `size`.
std::string pace_trap(std::size_t plain, std::size_t size) {
  auto out = repeated("Plain words of an ordinary page, nothing slow in them. ", plain);
  std::mt19937 random(7);
  while (out.size() < size) out += (random() & 1) ? 'a' : 'b';
  return out;
}

struct Call {
  std::shared_ptr<AppState> state = testing::make_test_state(nullptr);
  Json args;
  const mcp::Tool* tool = mcp::full_tool_set().find("grep_page");
  Call(std::string html, std::string_view pattern, std::string_view within = "html") {
    auto text = within == "html" ? std::string() : html;
    const auto kept =
        state::keep_page(*state, page::Page{"https://a.test/", "A", std::move(html), std::move(text), {}});
    args = Json{{"pageId", kept->id}, {"pattern", pattern}, {"within", within}};
  }
  Json run(benchmark::State& bench, std::stop_token stop = {}) const {
    auto out = tool->call(*state, mcp::CallArgs{args, ""}, std::move(stop));
    if (!out) bench.SkipWithError("grep_page failed");
    return out ? *out : Json();
  }
};

void count(benchmark::State& bench, const Json& answer, std::size_t size) {
  bench.counters["KiB"] = static_cast<double>(size) / 1024;
  if (!answer.contains("structuredContent")) return;
  const auto& found = answer["structuredContent"];
  bench.counters["matches"] = found["matches"].get<double>();
  bench.counters["cut"] = found["found"].get<std::string>().find("[Cut here:") != std::string::npos;
}

void HtmlSearch(benchmark::State& bench, const std::string& html, std::string_view pattern,
                std::string_view within = "html") {
  const Call call(html, pattern, within);
  Json answer;
  for (auto _ : bench) answer = call.run(bench);
  count(bench, answer, html.size());
}

// The call cancelled `after` in: how long it still ran, and the CPU time the
// process spent in that while.
void CancelledSearch(benchmark::State& bench, const std::string& html, std::string_view pattern,
                     std::chrono::milliseconds after, std::string_view within = "html") {
  const Call call(html, pattern, within);
  const auto cpu = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  Json answer;
  for (auto _ : bench) {
    std::stop_source cancel;
    std::jthread running([&] { answer = call.run(bench, cancel.get_token()); });
    std::this_thread::sleep_for(after);
    const auto cancelled = std::chrono::steady_clock::now();
    const auto cpu_then = cpu();
    cancel.request_stop();
    running.join();
    bench.counters["ms_after_cancel"] =
        duration<double, std::milli>(std::chrono::steady_clock::now() - cancelled).count();
    bench.counters["cpu_s_after_cancel"] = cpu() - cpu_then;
  }
  bench.counters["stopped"] = answer.value("isError", false);
}

void one_run(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}

int register_all() {
  constexpr std::size_t KiB = 1024, MiB = 1024 * KiB;
  // Ordinary searches: sizes as pages come.
  for (const std::size_t size : {256 * KiB, 2 * MiB}) {
    const auto html = std::make_shared<std::string>(profile_html(size));
    for (const char* pattern : {"dana whitlock", "founder|ceo", R"(linkedin\.com/in/[^"?/]+)"})
      benchmark::RegisterBenchmark(
          fmt::format("OrdinaryHtmlSearch/{}/{}KiB", pattern, size / KiB).c_str(),
          [html, pattern](benchmark::State& bench) { HtmlSearch(bench, *html, pattern); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
  }
  const struct {
    const char* name;  // followed by the size
    const char* pattern;
    const char* unit;
    std::size_t modest, first_seen;
  } scans[] = {
      {"EachAScansForAZ", "a(?s:.*)z|a", "a", 16 * KiB, 256 * KiB},
      {"EachAScansForAZ", "a(?s:.*)z|a", "a", 32 * KiB, MiB},
      {"EachCostScansForADollar", R"(price|cost.*\$)", "cost price ", 64 * KiB, 2 * MiB},
  };
  for (const auto& c : scans) {
    const auto html = std::make_shared<std::string>(repeated(c.unit, full ? c.first_seen : c.modest));
    benchmark::RegisterBenchmark(
        fmt::format("{}/{}KiB", c.name, html->size() / KiB).c_str(),
        [html, pattern = c.pattern](benchmark::State& bench) { HtmlSearch(bench, *html, pattern); })
        ->Apply(one_run);
  }
  constexpr auto trap_pattern = "foo|a[ab]{200}c";
  for (const std::size_t size :
       full ? std::vector<std::size_t>{8 * MiB, 32 * MiB} : std::vector{MiB + 64 * KiB}) {
    const auto html = std::make_shared<std::string>(pace_trap(MiB, size));
    benchmark::RegisterBenchmark(fmt::format("SlowAfterPlain/{}KiB", size / KiB).c_str(),
                                 [html](benchmark::State& bench) { HtmlSearch(bench, *html, trap_pattern); })
        ->Apply(one_run);
  }
  const auto trap = std::make_shared<std::string>(pace_trap(MiB, full ? 8 * MiB : MiB + 256 * KiB));
  const auto after = std::chrono::milliseconds(full ? 3000 : 100);
  benchmark::RegisterBenchmark(
      fmt::format("SlowAfterPlainCancelled/{}KiB", trap->size() / KiB).c_str(),
      [trap, after](benchmark::State& bench) { CancelledSearch(bench, *trap, trap_pattern, after); })
      ->Apply(one_run);
  // Four repeats of 1,000 characters each: RE2 takes no repeat count above
  // 1,000, so a longer one is written out.
  const auto four = [](std::string_view one, std::string_view then) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += one;
    return out + std::string(then);
  };
  const struct {
    const char* name;
    std::string pattern;
  } long_repeats[] = {
      {"Class", four("[ab0246@#]{1000}", "c")},
      {"Word", four("\\w{1000}", "c")},
      {"Ab", four("[ab]{1000}", "")},
  };
  const auto long_trap = std::make_shared<std::string>(pace_trap(MiB, full ? 9 * MiB : MiB + 256 * KiB));
  const auto long_after = std::chrono::milliseconds(full ? 1000 : 100);
  for (const auto& c : long_repeats)
    for (const char* within : {"html", "text"}) {
      benchmark::RegisterBenchmark(
          fmt::format("LongRepeat/{}/{}/{}KiB", c.name, within, long_trap->size() / KiB).c_str(),
          [long_trap, pattern = c.pattern, within](benchmark::State& bench) {
            HtmlSearch(bench, *long_trap, pattern, within);
          })
          ->Apply(one_run);
      benchmark::RegisterBenchmark(
          fmt::format("LongRepeatCancelled/{}/{}/{}KiB", c.name, within, long_trap->size() / KiB).c_str(),
          [long_trap, pattern = c.pattern, within, long_after](benchmark::State& bench) {
            CancelledSearch(bench, *long_trap, pattern, long_after, within);
          })
          ->Apply(one_run);
    }
  return 0;
}
const int registered = register_all();

}  // namespace
