// Taking the text out of Office files, built in memory once: a document of
// 2,000,000 characters and a workbook of 100,000 cells (goal: each under
// 250 ms in a Release build), and the files within every cap that cost the
// most: a document of millions of tiny elements, a workbook of millions of
// shared strings, sheets whose rows hold one cell in the last column, a plain
// sheet of ten columns (goal: each under 300 MB and 10 s), and how long a
// stop takes to end a reading under way (goal: under a second).
//
// Each of these is read in a forked child of its own, so that its peak
// resident memory ("peak_MB", what /usr/bin/time -v calls the maximum
// resident set size) is the reading's alone. Sizes are modest by default;
// `--full` gives the full ones (a 64 MB document part, 3.9 million shared
// strings, 1.8 million rows).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "desktop/knowledge/office_test_support.h"
#include "desktop/knowledge/office_text.h"

namespace {

using namespace plovern_lib::knowledge;
using Clock = std::chrono::steady_clock;

bool full_sizes = false;
std::size_t sized(std::size_t modest, std::size_t full) {
  return full_sizes ? full : modest;
}

std::string big_document() {
  // 40,000 paragraphs of 49 letters and their line feed.
  return testing::document_of(
      testing::repeated("", "<w:p><w:r><w:t>" + std::string(49, 'w') + "</w:t></w:r></w:p>", 40'000, ""));
}

void BM_DocumentOf2MillionCharacters(benchmark::State& state) {
  const auto bytes = big_document();
  for (auto _ : state) {
    auto text = extract_office_text(OfficeKind::Document, bytes);
    if (!text || text->size() != 2'000'000) state.SkipWithError("unexpected text");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_DocumentOf2MillionCharacters)->Unit(benchmark::kMillisecond);

void BM_WorkbookOf100000Cells(benchmark::State& state) {
  const auto bytes = testing::book_of_plain_rows(10'000);
  for (auto _ : state) {
    auto text = extract_office_text(OfficeKind::Workbook, bytes);
    if (!text) state.SkipWithError("unexpected failure");
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_WorkbookOf100000Cells)->Unit(benchmark::kMillisecond);

// The file read in a child: its peak resident memory and its time. The
// parent holds only the file's bytes, which the child shares.
void read_in_child(benchmark::State& state, OfficeKind kind, std::string bytes) {
  for (auto _ : state) {
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0) std::abort();
    if (child == 0) {
      const auto text = extract_office_text(kind, bytes);
      ::_exit(text ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the file gave no text");
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_KB"] = static_cast<double>(bytes.size()) / 1024.0;
  }
}

void BM_DocumentOfTinyElements(benchmark::State& state) {
  // Full: a 64 MB part of 11 million empty runs.
  read_in_child(state, OfficeKind::Document, testing::document_of_tiny_elements(sized(700'000, 11'100'000)));
}
BENCHMARK(BM_DocumentOfTinyElements)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WorkbookOfManySharedStrings(benchmark::State& state) {
  read_in_child(state, OfficeKind::Workbook, testing::book_of_shared_strings(sized(250'000, 3'900'000)));
}
BENCHMARK(BM_WorkbookOfManySharedStrings)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RowsOfOneFarCell(benchmark::State& state) {
  read_in_child(state, OfficeKind::Workbook, testing::book_of_far_cells(sized(20'000, 1'800'000)));
}
BENCHMARK(BM_RowsOfOneFarCell)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HundredThousandRowsOfOneFarCell(benchmark::State& state) {
  read_in_child(state, OfficeKind::Workbook, testing::book_of_far_cells(sized(10'000, 100'000)));
}
BENCHMARK(BM_HundredThousandRowsOfOneFarCell)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PlainSheetOfTenColumns(benchmark::State& state) {
  read_in_child(state, OfficeKind::Workbook, testing::book_of_plain_rows(sized(10'000, 100'000)));
}
BENCHMARK(BM_PlainSheetOfTenColumns)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// From the stop, once the reading of the sheet is under way, to its answer.
void BM_StopEndsAReading(benchmark::State& state) {
  const auto bytes = testing::book_of_far_cells(sized(100'000, 1'800'000));
  for (auto _ : state) {
    std::stop_source source;
    std::mutex mutex;
    std::condition_variable under_way;
    bool started = false;
    Clock::time_point stopped_at;
    std::jthread stopper([&] {
      std::unique_lock lock(mutex);
      under_way.wait(lock, [&] { return started; });
      stopped_at = Clock::now();
      source.request_stop();
    });
    const auto text =
        extract_office_text(OfficeKind::Workbook, bytes, source.get_token(), [&](std::size_t elements) {
          if (elements < 100'000) return;
          const std::lock_guard lock(mutex);
          if (!started) {
            started = true;
            under_way.notify_one();
          }
        });
    const auto answered = Clock::now();
    stopper.join();
    if (text) state.SkipWithError("the reading was not stopped");
    state.SetIterationTime(std::chrono::duration<double>(answered - stopped_at).count());
  }
}
BENCHMARK(BM_StopEndsAReading)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // `--full` is ours; the rest are the benchmark library's.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0)
      full_sizes = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
