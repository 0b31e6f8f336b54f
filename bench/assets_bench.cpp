// The asset library's large reads against the stand-in cloud on
// 127.0.0.1: "bytes=0-" of a 64 MiB file through the window's scheme (its
// blocks fetched on the fan-out into the state's cache, the answer pointing
// into them), a 96 MiB file asked without a Range, and a 1 GiB download into
// a temporary Downloads folder in 1 MiB parts. Each reports the most block
// answers the stand-in was sending at once and the peak resident memory
// above where the run started. The stand-in runs in a child process, so that
// peak is this process's alone; the stand-in's own peak is reported beside
// it. The anchor of the scheme's read is curl reading the same file with the
// same Range from a plain static server, in the same run.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_processes.h"
#include "bench/memory.h"
#include "bench/static_file_server.h"
#include "desktop/cloud/client.h"
#include "desktop/scheme/cloud_reads.h"
#include "desktop/scheme/scheme.h"
#include "desktop/state/app_state.h"
#include "desktop/state/assets.h"
#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"
#include "testing/test_folder.h"

namespace {

using namespace plovern_lib;

constexpr std::uint64_t mib = 1'048'576;

using plovern_bench::memory_kb;
using plovern_bench::reset_peak;

// What the stand-in's process shares with the benchmark.
struct Shared {
  std::atomic<int> in_flight{0};
  std::atomic<int> most{0};
  std::atomic<int> port{0};
};

// The stand-in cloud serving one file, in a child process of its own.
class StandIn {
 public:
  explicit StandIn(std::uint64_t size) {
    void* memory = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    shared_ = new (memory) Shared();
    child_.emplace([this, size](int until) { serve(size, until); });
    while (shared_->port.load() == 0) ::usleep(1000);
  }
  ~StandIn() {
    child_.reset();
    ::munmap(shared_, sizeof(Shared));
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(shared_->port.load()); }
  int most_in_flight() const { return shared_->most.load(); }
  double peak_mib() const {
    return static_cast<double>(memory_kb("VmHWM:", std::to_string(child_->pid()))) / 1024.0;
  }

 private:
  void serve(std::uint64_t size, int until) {
    plovern_testing::CloudServer server{24};
    auto file = plovern_testing::serve_file({.size = size, .content_type = "video/mp4"});
    Shared& shared = *shared_;
    // From the request's arrival until its body has gone out.
    server.on("GET", "/v1/orgs/o1/assets/a1/file", [&shared, file](const plovern_testing::Recorded& r) {
      const int now = ++shared.in_flight;
      int seen = shared.most.load();
      while (now > seen && !shared.most.compare_exchange_weak(seen, now)) {
      }
      auto reply = file(r);
      if (reply.generated_length)
        reply.sent = [&shared] { --shared.in_flight; };
      else
        --shared.in_flight;
      return reply;
    });
    server.on("GET", "/v1/orgs/o1/assets/a1",
              plovern_testing::Reply::json(
                  200, R"({"id":"a1","kind":"video","name":"film.mp4","mime":"video/mp4","bytes":)" +
                           std::to_string(size) +
                           R"(,"purpose":"content","source":"upload","tags":[],"createdBy":"u","createdAt":1,)"
                           R"("updatedAt":1})"));
    shared.port = server.port();
    char byte = 0;
    while (::read(until, &byte, 1) > 0) {
    }
    server.stop();
  }
  Shared* shared_ = nullptr;
  std::optional<plovern_bench::ForkedChild> child_;
};

struct Stand {
  StandIn server;
  std::shared_ptr<AppState> state;

  explicit Stand(std::uint64_t size) : server(size) {
    auto store = std::make_unique<cloud::MemorySessionStore>();
    (void)store->save(cloud::Saved{"tok", "o1"});
    auto conn = std::make_shared<cloud::CloudConnection>(
        server.url(), [](cloud::LogLevel, std::string_view, std::string_view, const Json&) {});
    state = testing::make_test_state(std::make_shared<CloudClient>(conn, "bench", std::move(store)));
  }
  void forget_blocks() {
    std::lock_guard lock(state->blocks.lock);
    state->blocks.slots.clear();
    state->blocks.order.clear();
  }
};

void report(benchmark::State& run, Stand& stand, long start_kb, std::uint64_t size) {
  run.counters["most_in_flight"] = stand.server.most_in_flight();
  run.counters["peak_MiB_above_start"] = static_cast<double>(memory_kb("VmHWM:") - start_kb) / 1024.0;
  run.counters["stand_in_peak_MiB"] = stand.server.peak_mib();
  run.counters["file_MiB"] = static_cast<double>(size) / mib;
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * size));
}

// The scheme's answer to a request for asset a1: `range` "bytes=0-"
// answers 206, none 200, the whole file either way.
void read_through_scheme(benchmark::State& run, std::uint64_t size, std::optional<std::string> range) {
  Stand stand(size);
  scheme::CloudSource source(stand.state->cloud, [&](std::string_view id, std::optional<std::string_view> range) {
    return state::read_asset_bytes(*stand.state, id, range);
  });
  const long start_kb = memory_kb("VmRSS:");
  reset_peak();
  for (auto _ : run) {
    stand.forget_blocks();
    scheme::Request request{"/a1", {}};
    if (range) request.headers.emplace_back("Range", *range);
    auto answer = scheme::serve_scheme_request(&source, request);
    if (answer.status != (range ? 206 : 200) || answer.body.size() != size)
      run.SkipWithError("the file did not come whole");
    benchmark::DoNotOptimize(answer);
  }
  report(run, stand, start_kb, size);
}

double least(const std::vector<double>& v) {
  return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
}

// Each round a cold start for both: a new client (its connections still to
// make) and a new curl process.
void BM_SchemeOpenRangeOf64MiB(benchmark::State& run) {
  read_through_scheme(run, 64 * mib, "bytes=0-");
}
BENCHMARK(BM_SchemeOpenRangeOf64MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", least);

// The anchor: `curl -r 0- -o /dev/null` of the same 64 MiB from a plain
// static server (sendfile from the page cache).
void BM_CurlOpenRangeOf64MiB(benchmark::State& run) {
  const std::uint64_t size = 64 * mib;
  testing::TestFolder folder;
  const auto path = folder.path() / "film.mp4";
  {
    std::ofstream out(path, std::ios::binary);
    for (std::uint64_t at = 0; at < size; at += mib) out << plovern_testing::file_bytes(at, mib);
  }
  plovern_bench::StaticFileServer server(path);
  std::string url = server.url();
  for (auto _ : run) {
    if (!plovern_bench::run_to_success(
            run, {"curl", "--silent", "--show-error", "--fail", "-r", "0-", "-o", "/dev/null", url}))
      break;
  }
  run.counters["file_MiB"] = static_cast<double>(size) / mib;
  run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * size));
}
BENCHMARK(BM_CurlOpenRangeOf64MiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min", least);

// Past the client's 64 MiB answer cap, and no Range: by blocks all the same.
void BM_SchemeNoRangeOf96MiB(benchmark::State& run) {
  read_through_scheme(run, 96 * mib, std::nullopt);
}
BENCHMARK(BM_SchemeNoRangeOf96MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DownloadOf1GiB(benchmark::State& run) {
  const std::uint64_t size = 1024 * mib;
  Stand stand(size);
  testing::TestFolder folder;
  stand.state->extension.downloads = folder.path() / "Downloads";
  const long start_kb = memory_kb("VmRSS:");
  reset_peak();
  for (auto _ : run) {
    auto path = state::download_asset_to_folder(*stand.state, "a1");
    if (!path || std::filesystem::file_size(*path) != size) {
      run.SkipWithError(path ? "the download came in another size" : path.error().c_str());
      break;
    }
    run.PauseTiming();
    if (path) std::filesystem::remove(*path);
    run.ResumeTiming();
  }
  report(run, stand, start_kb, size);
}
BENCHMARK(BM_DownloadOf1GiB)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
