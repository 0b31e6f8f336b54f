// grep_page over HTML with patterns that make every search scan the rest of
// it: "a(?s:.*)z|a" over a page of "a" (each "a" a match, each search looking
// for a "z" to the end) and "price|cost.*\$" over "cost price " repeated (each
// "cost" waiting for a "$"). Goal: an answer within 10 seconds at any size,
// cut short where the pattern is too slow. The sizes are modest; with
// PLOVERN_BENCH_FULL=1 they are the ones first seen: 256 KiB and 1 MiB of "a",
// 2 MiB of "cost price ".

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "desktop/mcp/tools.h"
#include "desktop/state/pages.h"
#include "desktop/state/test_state.h"

namespace {

using namespace plovern_lib;

std::string repeated(std::string_view unit, std::size_t size) {
  std::string out;
  out.reserve(size + unit.size());
  while (out.size() < size) out += unit;
  out.resize(size);
  return out;
}

void SlowHtmlSearch(benchmark::State& bench, std::string_view pattern, std::string_view unit,
                    std::size_t size) {
  auto state = testing::make_test_state(nullptr);
  const auto kept =
      state::keep_page(*state, page::Page{"https://a.test/", "A", repeated(unit, size), "", {}});
  const Json args{{"pageId", kept->id}, {"pattern", pattern}, {"within", "html"}};
  const mcp::Tool* tool = mcp::full_tool_set().find("grep_page");
  Json answer;
  for (auto _ : bench) {
    auto out = tool->call(*state, mcp::CallArgs{args, ""}, {});
    if (!out || (*out)["isError"] == true) bench.SkipWithError("grep_page failed");
    answer = (*out)["structuredContent"];
  }
  bench.counters["KiB"] = static_cast<double>(size) / 1024;
  bench.counters["matches"] = answer["matches"].get<double>();
  bench.counters["cut"] = answer["found"].get<std::string>().find("[Cut here:") != std::string::npos;
}

int register_all() {
  const bool full = std::getenv("PLOVERN_BENCH_FULL") != nullptr;
  const struct {
    const char* name;  // followed by the size
    const char* pattern;
    const char* unit;
    std::size_t modest, first_seen;
  } cases[] = {
      {"EachAScansForAZ", "a(?s:.*)z|a", "a", 16 * 1024, 256 * 1024},
      {"EachAScansForAZ", "a(?s:.*)z|a", "a", 32 * 1024, 1024 * 1024},
      {"EachCostScansForADollar", R"(price|cost.*\$)", "cost price ", 64 * 1024, 2 * 1024 * 1024},
  };
  for (const auto& c : cases) {
    const auto size = full ? c.first_seen : c.modest;
    benchmark::RegisterBenchmark(fmt::format("{}/{}KiB", c.name, size / 1024).c_str(), SlowHtmlSearch,
                                 c.pattern, c.unit, size)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
  }
  return 0;
}
const int registered = register_all();

}  // namespace
