// Trimming a log past its caps: more than 15 MiB in more than 50,000 lines.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/platform/files.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib;

constexpr std::int64_t now = 1'700'000'000'000;

// 60,000 entries of about 330 bytes: about 19 MiB.
std::string big_log() {
  std::string content;
  for (int i = 0; i < 60'000; ++i) {
    logs::Entry e{now - 60'000 + i, i % 7 ? logs::Level::info : logs::Level::warn, "api-answered",
                  std::string(180, 'm'),
                  logs::Json::object({{"method", "GET"},
                                      {"path", "/v1/orgs/o1/leads"},
                                      {"ms", i % 900},
                                      {"status", 200},
                                      {"bytes", 1234 + i}})};
    logs::write_log_entry(e, content);
    content += '\n';
  }
  return content;
}

// A log of lines of about 1 KiB, as after a week of long lines: a line more
// while it holds at most `up_to` bytes.
void write_long_lines(const std::filesystem::path& path, std::uint64_t up_to) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string line;
  for (std::uint64_t size = 0; size <= up_to; size += line.size()) {
    line.clear();
    logs::write_log_entry({now, logs::Level::info, "mcp-called", std::string(1'000, 'm'),
                           logs::Json::object({{"tool", "get_leads"}, {"ms", 3}})},
                          line);
    line += '\n';
    out << line;
  }
}

void BM_TrimLogPastItsCaps(benchmark::State& state) {
  testing::TestFolder folder;
  const auto source = folder.path() / "source.jsonl";
  {
    std::ofstream out(source, std::ios::binary);
    out << big_log();
  }
  logs::LogFile log(folder.path() / "logs.jsonl", [] { return now; });
  std::uintmax_t before = std::filesystem::file_size(source);
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(source, log.path(), std::filesystem::copy_options::overwrite_existing);
    state.ResumeTiming();
    auto r = log.trim(now);
    if (!r) state.SkipWithError(r.error().c_str());
  }
  state.counters["bytes_before"] = static_cast<double>(before);
  state.counters["bytes_after"] = static_cast<double>(std::filesystem::file_size(log.path()));
  state.SetBytesProcessed(static_cast<std::int64_t>(before) * state.iterations());
}
BENCHMARK(BM_TrimLogPastItsCaps)->Unit(benchmark::kMillisecond);

// The same log kept by reading every line into an entry and writing each kept
// one out again: what the trim did before it kept lines as they stand.
void BM_TrimByReadingEveryEntry(benchmark::State& state) {
  testing::TestFolder folder;
  const auto source = folder.path() / "source.jsonl";
  {
    std::ofstream out(source, std::ios::binary);
    out << big_log();
  }
  for (auto _ : state) {
    auto entries = logs::read_log_entries(source);
    if (!entries) state.SkipWithError(entries.error().c_str());
    std::string content;
    for (const auto& e : logs::keep_recent_entries(std::move(*entries), now)) {
      logs::write_log_entry(e, content);
      content += '\n';
    }
    std::ofstream(folder.path() / "kept.jsonl", std::ios::binary) << content;
  }
}
BENCHMARK(BM_TrimByReadingEveryEntry)->Unit(benchmark::kMillisecond);

// Lines logged into a log at its 15 MiB cap, as after a week of long lines:
// the first of them passes the cap. Each iteration starts from the full log
// and appends range(0) lines of about 1 KiB, the cost of any trims included;
// "per_line" is the time of one of them, "rewrites" the trims among them.
void BM_LinesAtTheCap(benchmark::State& state) {
  testing::TestFolder folder;
  const auto source = folder.path() / "source.jsonl";
  write_long_lines(source, logs::keep_bytes - 1'100);
  const auto lines = state.range(0);
  const std::string message(1'000, 'm');
  std::int64_t rewrites = 0;
  for (auto _ : state) {
    state.PauseTiming();
    logs::LogFile log(folder.path() / "logs.jsonl", [] { return now; });
    std::filesystem::copy_file(source, log.path(), std::filesystem::copy_options::overwrite_existing);
    (void)log.trim(now);  // the start's: nothing to drop
    state.ResumeTiming();
    for (std::int64_t i = 0; i < lines; ++i) {
      log.append(logs::Level::info, "mcp-called", message,
                 logs::Json::object({{"tool", "get_leads"}, {"ms", 3}}));
      rewrites += log.appends_since_trim() == 0;
    }
  }
  state.counters["per_line"] = benchmark::Counter(static_cast<double>(lines) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["rewrites"] = static_cast<double>(rewrites) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LinesAtTheCap)->Arg(20)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Lines logged while every trim fails: the log just past its 15 MiB cap, and
// no room for the trim's rewrite. PLOVERN_BENCH_SMALL_DISK may name an empty
// folder on a small file system (a tmpfs of 16 MiB: about 1 MiB left once the
// log is in), where the rewrite runs out of room as on a full disk; without
// it, a folder standing in the temporary's place makes the rewrite fail.
// "median_ms" is the median time of one line, the failed trims included.
void BM_LinesWhileTheTrimFails(benchmark::State& state) {
  testing::TestFolder own;
  const char* small_disk = std::getenv("PLOVERN_BENCH_SMALL_DISK");
  const std::filesystem::path folder = small_disk ? std::filesystem::path(small_disk) : own.path();
  const auto path = folder / "logs.jsonl";
  write_long_lines(path, logs::keep_bytes);  // one line past the cap
  logs::LogFile log(path, [] { return now; });
  if (!small_disk) std::filesystem::create_directories(log.temporary_path() / "in-the-way");
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    log.append(logs::Level::info, "mcp-called", "", logs::Json::object({{"tool", "get_leads"}, {"ms", 3}}));
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  if (std::filesystem::file_size(path) <= logs::keep_bytes) state.SkipWithError("a trim succeeded");
  std::error_code ec;
  std::filesystem::remove_all(log.temporary_path(), ec);
  std::filesystem::remove(path, ec);
  if (times.empty()) return;
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
  state.counters["median_ms"] = times[times.size() / 2];
}
BENCHMARK(BM_LinesWhileTheTrimFails)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_AppendOneEntry(benchmark::State& state) {
  testing::TestFolder folder;
  logs::LogFile log(folder.path() / "logs.jsonl", [] { return now; });
  (void)log.trim(now);
  for (auto _ : state)
    log.append(logs::Level::info, "api-answered", "",
               logs::Json::object(
                   {{"method", "GET"}, {"path", "/v1/me"}, {"ms", 12}, {"status", 200}, {"bytes", 90}}));
}
BENCHMARK(BM_AppendOneEntry)->Unit(benchmark::kMicrosecond);

// The anchor beside it: the same line formatted and written to a file kept
// open, with the size read back, and no look at what is in the log's place.
// The difference is what keeping each line in the log's place costs.
void BM_AppendOneLineToAnOpenFile(benchmark::State& state) {
  testing::TestFolder folder;
  const auto path = folder.path() / "logs.jsonl";
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("could not open the file");
    return;
  }
  std::string line;
  for (auto _ : state) {
    line.clear();
    logs::write_log_entry(
        {now, logs::Level::info, "api-answered", "",
         logs::Json::object(
             {{"method", "GET"}, {"path", "/v1/me"}, {"ms", 12}, {"status", 200}, {"bytes", 90}})},
        line);
    line += '\n';
    struct stat st {};
    if (!platform::write_all(fd, line) || ::fstat(fd, &st) != 0) state.SkipWithError("write failed");
    benchmark::DoNotOptimize(st.st_size);
  }
  ::close(fd);
}
BENCHMARK(BM_AppendOneLineToAnOpenFile)->Unit(benchmark::kMicrosecond);

}  // namespace
