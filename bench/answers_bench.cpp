// A large cloud answer through the whole road of an MCP call: `list_tags`
// answered by the stand-in cloud with many tags, from the session's line to
// the answer line it writes (the request, the body, the records, the tool's
// answer and its line), once and eight calls at once. Each reports the peak
// resident memory above where the run started and the line's size. The
// stand-in runs in a child process, so that peak is this process's alone.
//
// The brief run among the tests reads 20,000 tags; the full measure is
//   answers_bench --benchmark_filter=/850000
// 850,000 tags, some 58 MiB of answer body, under the 64 MiB cap.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bench/child_processes.h"
#include "bench/memory.h"
#include "desktop/cloud/client.h"
#include "desktop/mcp/session.h"
#include "desktop/mcp/test_host.h"
#include "desktop/state/app_state.h"
#include "desktop/state/test_state.h"
#include "testing/cloud_server.h"

namespace {

using namespace plovern_lib;

constexpr double mib = 1'048'576.0;

// The tags list of `count` tags, each some 72 bytes.
std::string tags_body(std::size_t count) {
  std::string body = R"({"tags":[)";
  body.reserve(count * 80 + 16);
  for (std::size_t i = 0; i < count; ++i)
    fmt::format_to(std::back_inserter(body),
                   R"({}{{"id":"t{:06}","name":"tag {:06}","description":"d{:06}","createdAt":1}})",
                   i ? "," : "", i, i, i);
  body += "]}";
  return body;
}

// The stand-in cloud serving the tags, in a child process of its own.
class StandIn {
 public:
  explicit StandIn(std::size_t count) {
    void* memory =
        ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    port_ = new (memory) std::atomic<int>(0);
    child_.emplace([this, count](int until) {
      plovern_testing::CloudServer server{24};
      // Its own content type: the stand-in would spend most of the run
      // compressing the plain "application/json".
      server.on("GET", "/v1/orgs/o1/tags",
                plovern_testing::Reply::text(200, tags_body(count), "application/json; charset=utf-8"));
      port_->store(server.port());
      char byte = 0;
      while (::read(until, &byte, 1) > 0) {
      }
      server.stop();
    });
    while (port_->load() == 0) ::usleep(1000);
  }
  ~StandIn() {
    child_.reset();
    ::munmap(port_, sizeof(std::atomic<int>));
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_->load()); }

 private:
  std::atomic<int>* port_ = nullptr;
  std::optional<plovern_bench::ForkedChild> child_;
};

// The answer lines a session wrote: how many, how long the longest, and how
// many were error results.
struct Lines {
  std::mutex mutex;  // guards the counts
  std::size_t count = 0, longest = 0, errors = 0;
  std::string failure;  // the first lines of the last failed answer
};

// `calls` list_tags calls handed to one session at once, until all answer.
void list_tags_at_once(benchmark::State& run, std::size_t tags, std::size_t calls) {
  StandIn stand_in(tags);
  auto store = std::make_unique<cloud::MemorySessionStore>();
  (void)store->save(cloud::Saved{"tok", "o1"});
  auto conn = std::make_shared<cloud::CloudConnection>(
      stand_in.url(),
      [](cloud::LogLevel, std::string_view, std::string_view, const plovern_core::json::Json&) {});
  auto state = testing::make_test_state(std::make_shared<CloudClient>(conn, "bench", std::move(store)));
  auto host = std::make_shared<testing::PoolHost>(state);
  auto lines = std::make_shared<Lines>();
  auto session = mcp::Session::make(host, [lines](std::string line) {
    std::lock_guard hold(lines->mutex);
    ++lines->count;
    lines->longest = std::max(lines->longest, line.size());
    if (line.find(R"("isError":true)") != std::string::npos ||
        line.find(R"("error":)") != std::string::npos) {
      ++lines->errors;
      lines->failure = line.substr(0, 300);
    }
  });
  const long start_kb = plovern_bench::memory_kb("VmRSS:");
  plovern_bench::reset_peak();
  for (auto _ : run) {
    for (std::size_t i = 0; i < calls; ++i)
      session->handle_line(fmt::format(
          R"({{"jsonrpc":"2.0","id":{},"method":"tools/call","params":{{"name":"list_tags"}}}})", i));
    session->wait_idle();
  }
  std::lock_guard hold(lines->mutex);
  if (lines->count != run.iterations() * calls || lines->errors != 0)
    run.SkipWithError(
        ("a call did not answer (" + std::to_string(lines->count) + " lines): " + lines->failure).c_str());
  run.counters["peak_MiB_above_start"] =
      static_cast<double>(plovern_bench::memory_kb("VmHWM:") - start_kb) / 1024.0;
  run.counters["line_MiB"] = static_cast<double>(lines->longest) / mib;
  run.counters["body_MiB"] = static_cast<double>(tags_body(tags).size()) / mib;
}

void BM_ListTagsAnswer(benchmark::State& run) {
  list_tags_at_once(run, static_cast<std::size_t>(run.range(0)), 1);
}
BENCHMARK(BM_ListTagsAnswer)->Arg(20'000)->Arg(850'000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EightListTagsAtOnce(benchmark::State& run) {
  list_tags_at_once(run, static_cast<std::size_t>(run.range(0)), 8);
}
BENCHMARK(BM_EightListTagsAtOnce)->Arg(20'000)->Arg(850'000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
