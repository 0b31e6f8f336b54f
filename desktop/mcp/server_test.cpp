// The listener under many clients, over the real local socket: idle clients
// cost no thread and lock no one out, a connection silent past the
// first-line deadline is closed, one client's stalled calls leave places for
// another's, and running out of descriptors only pauses accepting.
#include "desktop/mcp/server.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "desktop/state/test_state.h"
#include "desktop/tasks/pool.h"
#include "testing/test_folder.h"

namespace plovern_lib::mcp {
namespace {

using namespace std::chrono_literals;

// Calls of `slow` wait until the test lets them go, or are stopped.
struct Stalled {
  std::mutex lock;
  std::condition_variable_any changed;
  int waiting = 0;
  bool released = false;
};

Stalled& stalled() {
  static Stalled shared;
  return shared;
}

CallOutcome slow(AppState&, const CallArgs&, std::stop_token stop) {
  auto& s = stalled();
  std::unique_lock hold(s.lock);
  ++s.waiting;
  s.changed.notify_all();
  s.changed.wait(hold, stop, [&] { return s.released; });
  --s.waiting;
  return record_result(Json{{"slow", true}});
}

CallOutcome fast(AppState&, const CallArgs&, std::stop_token) {
  return record_result(Json{{"fast", true}});
}

// Each call runs on a real pool of its own, as the application's host runs them.
class StallingHost final : public Host {
 public:
  StallingHost() { set_.merge(rows_); }
  AppState& state() override { return *app_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override {
    pool_.submit([task = std::move(task)](std::stop_token stop) { task(std::move(stop)); });
  }
  std::string version() const override { return "9.9.9"; }
  const ToolSet& tool_set(const std::string*) const override { return set_; }
  void log(logs::Level, std::string_view event, std::string_view message, logs::Json) override {
    std::lock_guard hold(lock_);
    logged_.emplace_back(std::string(event) + ": " + std::string(message));
  }
  std::vector<std::string> logged() {
    std::lock_guard hold(lock_);
    return logged_;
  }

 private:
  std::shared_ptr<AppState> app_ = testing::make_test_state(nullptr);
  const Tool rows_[2] = {Tool{"slow", "Waits.", &empty_input_schema, nullptr, &slow, false},
                         Tool{"fast", "Answers.", &empty_input_schema, nullptr, &fast, false}};
  ToolSet set_;
  std::mutex lock_;
  std::vector<std::string> logged_;
  // Last: joined before what its tasks use goes.
  tasks::Pool pool_{64};
};

// A client of the socket, connected once the listener listens.
struct Client {
  platform::Fd fd;
  platform::LineSplitter lines{std::size_t{1} << 20};

  explicit Client(const std::filesystem::path& path) {
    for (int i = 0; i < 1000 && !fd; ++i) {
      if (auto c = platform::connect_socket(path))
        fd = std::move(*c);
      else
        std::this_thread::sleep_for(10ms);
    }
    if (!fd) throw std::runtime_error("nothing listens");
  }
  void send(std::string_view bytes) { ASSERT_TRUE(platform::send_all(fd.get(), bytes)); }
  // The next line; none when the server closed. A bound far past any
  // answer's time only keeps a failing run from hanging.
  std::optional<std::string> next() {
    for (;;) {
      if (auto line = lines.next()) return line;
      pollfd p{fd.get(), POLLIN, 0};
      if (::poll(&p, 1, 120'000) != 1) return "nothing came";
      char chunk[65536];
      const ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
  }
  std::optional<std::string> ping(int id = 1) {
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
         R"(,"method":"ping"})"
         "\n");
    return next();
  }
  void call(std::string_view tool, int id) {
    send(R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":"tools/call","params":{"name":")" +
         std::string(tool) + "\"}}\n");
  }
};

std::string pong_line(int id = 1) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":{}})";
}

std::size_t threads_of_this_process() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// Room for `fds` descriptors, as far as the hard limit allows; false when it
// does not.
bool room_for(rlim_t fds) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
  if (limit.rlim_cur >= fds) return true;
  if (limit.rlim_max < fds) return false;
  limit.rlim_cur = fds;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

class McpServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = stalled();
    std::lock_guard hold(s.lock);
    s.waiting = 0;
    s.released = false;
  }
  std::filesystem::path path() const { return folder_.path() / "net.tamrick.plovern.mcp.test"; }
  plovern_lib::testing::TestFolder folder_;
  std::shared_ptr<StallingHost> host = std::make_shared<StallingHost>();
};

TEST_F(McpServerTest, IdleConnectionsCostNoThreadAndLockNoClientOut) {
  if (!room_for(4096)) GTEST_SKIP() << "the process may not hold 4096 descriptors";
  auto listener = McpListener::spawn(host, path());
  Client first(path());
  ASSERT_EQ(first.ping(), pong_line());
  const std::size_t before = threads_of_this_process();
  // Clients that never send, and clients stopped halfway through a line.
  std::vector<Client> idle;
  for (int i = 0; i < 500; ++i) idle.emplace_back(path());
  for (int i = 0; i < 31; ++i) {
    idle.emplace_back(path());
    idle.back().send(R"({"jsonrpc":"2.0","id":1,)");
  }
  Client late(path());
  EXPECT_EQ(late.ping(2), pong_line(2));
  EXPECT_EQ(first.ping(3), pong_line(3));
  EXPECT_LE(threads_of_this_process(), before + 2);
  // Those halfway through are served once their line is whole.
  idle.back().send(R"("method":"ping"})"
                   "\n");
  EXPECT_EQ(idle.back().next(), pong_line());
}

TEST_F(McpServerTest, AConnectionWithoutAWholeFirstLineIsClosedAtTheDeadline) {
  auto listener = McpListener::spawn(host, path(), {.connection = {.first_line_within = 300ms}});
  Client talking(path());
  ASSERT_EQ(talking.ping(), pong_line());
  Client silent(path()), half(path());
  half.send(R"({"jsonrpc":"2.0",)");
  EXPECT_EQ(silent.next(), std::nullopt);
  EXPECT_EQ(half.next(), std::nullopt);
  // A client that has spoken is served past it.
  EXPECT_EQ(talking.ping(2), pong_line(2));
  const auto logged = host->logged();
  EXPECT_EQ(std::count(logged.begin(), logged.end(),
                       "mcp-dropped: An MCP client sent no line for 300 ms; it was disconnected."),
            2);
}

TEST_F(McpServerTest, AnotherClientsCallIsAnsweredWhileOneClientsCallsStall) {
  auto listener = McpListener::spawn(host, path());
  Client busy(path()), other(path());
  std::string calls;
  for (int id = 1; id <= 40; ++id)
    calls += R"({"jsonrpc":"2.0","id":)" + std::to_string(id) +
             R"(,"method":"tools/call","params":{"name":"slow"}})"
             "\n";
  busy.send(calls);
  auto& s = stalled();
  const ServerLimits limits;
  // A client alone at work shares the places with one more.
  const int lone_share = static_cast<int>(limits.most_calls / 2);
  {
    std::unique_lock hold(s.lock);
    ASSERT_TRUE(s.changed.wait_for(hold, 120s, [&] { return s.waiting == lone_share; }));
  }
  // The stalled client holds its share of the places, no more; the other's
  // call takes one of those left, while the stalled calls still wait.
  other.call("fast", 7);
  const auto answer = other.next();
  ASSERT_TRUE(answer);
  const Json fast_answer = Json::parse(*answer);
  EXPECT_EQ(fast_answer["id"], 7);
  EXPECT_EQ(fast_answer["result"]["structuredContent"], Json({{"fast", true}}));
  char peek;
  EXPECT_EQ(::recv(busy.fd.get(), &peek, 1, MSG_PEEK | MSG_DONTWAIT), -1);  // nothing answered yet
  {
    std::lock_guard hold(s.lock);
    EXPECT_EQ(s.waiting, lone_share);
    s.released = true;
  }
  s.changed.notify_all();
  std::set<int> answered;
  for (int i = 0; i < 40; ++i) {
    auto line = busy.next();
    ASSERT_TRUE(line);
    answered.insert(Json::parse(*line)["id"].get<int>());
  }
  EXPECT_EQ(answered.size(), 40u);
}

TEST_F(McpServerTest, OutOfDescriptorsTheListenerWaitsAndThenServes) {
  auto listener = McpListener::spawn(host, path());
  Client first(path());
  ASSERT_EQ(first.ping(), pong_line());
  rlimit was{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &was), 0);
  rlimit low = was;
  const int lowest_free = ::dup(first.fd.get());
  ASSERT_GE(lowest_free, 0);
  ::close(lowest_free);
  low.rlim_cur = static_cast<rlim_t>(lowest_free) + 16;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  // Every descriptor taken but one, which the next client's socket takes:
  // the listener has none left to accept it with.
  std::vector<platform::Fd> spare;
  for (;;) {
    platform::Fd fd(::dup(0));
    if (!fd) break;
    spare.push_back(std::move(fd));
  }
  ASSERT_FALSE(spare.empty());
  spare.pop_back();
  std::optional<Client> waiting;
  waiting.emplace(path());
  waiting->send(R"({"jsonrpc":"2.0","id":4,"method":"ping"})"
                "\n");
  // The client served already goes on.
  EXPECT_EQ(first.ping(2), pong_line(2));
  // A descriptor freed, the waiting client is taken and answered.
  spare.pop_back();
  EXPECT_EQ(waiting->next(), pong_line(4));
  spare.clear();
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &was), 0);
  EXPECT_EQ(Client(path()).ping(5), pong_line(5));
}

}  // namespace
}  // namespace plovern_lib::mcp
