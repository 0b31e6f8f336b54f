// Preparing a large leased diff up to its first question: 3,000 changed
// files with 30 MB of patches written to the working folder, the passes
// planned, and every placing pass's prompt and schema (as the text Claude
// Code gets) built. Goal: under a second.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <filesystem>

#include "desktop/differ/answers.h"
#include "desktop/differ/build.h"
#include "desktop/differ/plan.h"
#include "desktop/differ/prompt.h"
#include "json/record.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib::differ;
using plovern_core::diffs::File;

std::vector<File> large_diff() {
  std::vector<File> files;
  const std::string patch(10'000, 'x');
  for (int i = 0; i < 3000; ++i)
    files.push_back({fmt::format("src/module{:02}/file{:04}.rs", i / 100, i), "modified", 40, 12, patch, std::nullopt});
  return files;
}

void BM_PrepareUpToFirstQuestion(benchmark::State& state) {
  const auto files = large_diff();
  const std::vector<plovern_core::layers::Layer> layers{
      {"data", "Data", "Tables and queries."}, {"api", "API", "Routes."}, {"ui", "Screens", "Views."}};
  const plovern_core::github::Repository repository{"r1", "acme", "app", "The shop.", std::string("Rust."), 1, 2};
  plovern_lib::testing::TestFolder folder;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto working = folder.path() / "diffs" / "d1";
    if (!build::write_patches(working, files)) state.SkipWithError("patches not written");
    const auto paths = build::paths_to_place(files);
    const prompt::FileIndex index(files);
    bytes = prompt::system_prompt().size();
    for (const auto& pass : plan::chunk_diff_files(paths, plan::placing_pass_files)) {
      bytes += prompt::placing_question(repository, layers, prompt::index_entries(pass, index)).size();
      bytes += plovern_core::json::dump(answers::keyed_schema(pass, answers::place_file_schema(layers))).size();
    }
    benchmark::DoNotOptimize(bytes);
    state.PauseTiming();
    std::filesystem::remove_all(working);
    state.ResumeTiming();
  }
  state.counters["prompt_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PrepareUpToFirstQuestion)->Unit(benchmark::kMillisecond);

}  // namespace
