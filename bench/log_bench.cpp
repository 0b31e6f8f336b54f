// Trimming a log past its caps: more than 15 MiB in more than 50,000 lines.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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
         logs::Json::object({{"method", "GET"}, {"path", "/v1/me"}, {"ms", 12}, {"status", 200}, {"bytes", 90}})},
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
