// Mentions, text edits and the check of a diff's groups on inputs built to be
// slow: each should grow linearly with its input.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "edits/apply.h"
#include "layers/grouping.h"
#include "messages/mentions.h"

using namespace plovern_core;

namespace {

std::string repeat(const std::string& piece, std::int64_t times) {
  std::string out;
  for (std::int64_t i = 0; i < times; ++i) out += piece;
  return out;
}

// No mention is ever closed, so a reader that searched to the end of the text from every "@["
// would take quadratic time. The largest run repeats the 7 bytes 262,144 times, about 1.8 MB.
void unclosed_mentions(benchmark::State& state) {
  const std::string text = repeat("@[a](k:", state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(messages::plain_mentions(text));
  state.SetComplexityN(state.range(0));
}
// The fit is only reported: a poor match with linear growth shows in its error figure and does not
// fail the run.
BENCHMARK(unclosed_mentions)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity(benchmark::oN);

// Each line holds exactly one "x", so the number of matches grows with the text.
void edit_every_line(benchmark::State& state) {
  const std::string text = repeat("a line with x in it\n", state.range(0));
  const std::vector<edits::Edit> edits = {{"x", "y", true}};
  for (auto _ : state) benchmark::DoNotOptimize(edits::edit_text(text, edits));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(edit_every_line)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN);

// All files sit in one group, so a linear search of the list for each file would show as
// quadratic. The lists are built before the timed loop.
void check_groups(benchmark::State& state) {
  std::vector<std::string> files;
  std::vector<diffs::Group> groups(1);
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    files.push_back("src/file" + std::to_string(i) + ".rs");
    groups[0].files.push_back({files.back(), "Changes it."});
  }
  for (auto _ : state) benchmark::DoNotOptimize(layers::check_diff_groups(groups, {}, files));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(check_groups)->RangeMultiplier(4)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN);

}  // namespace
