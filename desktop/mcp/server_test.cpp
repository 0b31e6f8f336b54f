// The listener under many clients, over the real local socket: idle clients
// cost no thread and lock no one out, silent ones are closed only near the
// descriptor limit, busy clients' stalled calls leave places for another's,
// a client that hangs up takes its calls with it, answers that outgrow the
// budget wait rather than end the session, and running out of descriptors
// only pauses accepting.
#include "desktop/mcp/server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "desktop/account/session_file.h"
#include "desktop/cloud/client.h"
#include "desktop/mcp/relay_hand_over.h"
#include "desktop/mcp/session.h"
#include "desktop/mcp/socket_test_support.h"
#include "desktop/state/test_state.h"
#include "desktop/tasks/pool.h"
#include "testing/cloud_server.h"
#include "testing/descriptor_limit.h"
#include "testing/eventually.h"
#include "testing/test_folder.h"

namespace plovern_lib::mcp {
namespace {

using namespace std::chrono_literals;

// Calls of `slow` wait until the test lets them go, or are stopped.
struct Stalled {
  std::mutex lock;
  std::condition_variable_any changed;
  int waiting = 0, started = 0;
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
  ++s.started;
  s.changed.notify_all();
  s.changed.wait(hold, stop, [&] { return s.released; });
  --s.waiting;
  s.changed.notify_all();
  return record_result(Json{{"slow", true}});
}

CallOutcome fast(AppState&, const CallArgs&, std::stop_token) {
  return record_result(Json{{"fast", true}});
}

// Answers a text of `bytes` bytes.
CallOutcome huge(AppState&, const CallArgs& args, std::stop_token) {
  return record_result(Json{{"text", std::string(args.value.value("bytes", std::size_t{0}), 'x')}});
}

// The bytes of the text `grown` answers, as data that grows between calls.
std::atomic<std::size_t> grown_bytes{0};

CallOutcome grown(AppState&, const CallArgs&, std::stop_token) {
  return record_result(Json{{"text", std::string(grown_bytes.load(), 'x')}});
}

// The application's own tool that reads an activity's item from the cloud.
const Tool& activity_item_tool() {
  static const Tool& tool = *full_tool_set().find("get_activity_item");
  return tool;
}

// How many calls of it have come to the tool, on their way to the cloud.
std::atomic<std::size_t> item_calls{0};

CallOutcome counted_activity_item(AppState& state, const CallArgs& args, std::stop_token stop) {
  ++item_calls;
  return activity_item_tool().call(state, args, std::move(stop));
}

// Each call runs on a real pool of its own, as the application's host runs them.
class StallingHost final : public Host {
 public:
  // The calls run on `pool` when one is given, which the test may shut down
  // as the application's end does.
  explicit StallingHost(std::shared_ptr<AppState> app = testing::make_test_state(nullptr),
                        tasks::Pool* pool = nullptr)
      : app_(std::move(app)), pool_(pool ? *pool : calls_pool()) {
    set_.merge(rows_);
  }
  AppState& state() override { return *app_; }
  bool signed_in() const override { return true; }
  bool moving_to_cloud() const override { return false; }
  void submit(std::function<void(std::stop_token)> task) override {
    // Only the call gate hands the host tasks: each is a call taking its place.
    ++started_;
    pool_.submit([task = std::move(task), ended = ended_](std::stop_token stop) mutable {
      {
        // The call's place at the gate is given back as its turn goes.
        auto turn = std::move(task);
        turn(std::move(stop));
      }
      ++*ended;
    });
  }
  // The calls that have taken a place at the gate, and those that have
  // given it back.
  std::size_t started() const { return started_; }
  std::size_t ended() const { return *ended_; }
  std::string version() const override { return "9.9.9"; }
  const ToolSet& tool_set(const std::string*) const override { return set_; }
  void log(logs::Level, std::string_view event, std::string_view message, logs::Json context) override {
    std::lock_guard hold(lock_);
    logged_.emplace_back(std::string(event) + ": " + std::string(message));
    if (event == "mcp-dropped") dropped_unsent_.push_back(context.value("unsent", std::size_t{0}));
  }
  std::vector<std::string> logged() {
    std::lock_guard hold(lock_);
    return logged_;
  }
  // The bytes that waited unsent for each client let go.
  std::vector<std::size_t> dropped_unsent() {
    std::lock_guard hold(lock_);
    return dropped_unsent_;
  }
  // How many times `line` ("event: message") was logged.
  std::size_t times_logged(std::string_view line) {
    std::lock_guard hold(lock_);
    return static_cast<std::size_t>(std::count(logged_.begin(), logged_.end(), line));
  }
  std::size_t made(std::string_view tool) { return times_logged("mcp-called: " + std::string(tool)); }

 private:
  std::shared_ptr<AppState> app_;
  tasks::Pool& pool_;
  std::atomic<std::size_t> started_{0};
  // Shared with the pool's tasks, which may outlive the host.
  std::shared_ptr<std::atomic<std::size_t>> ended_ = std::make_shared<std::atomic<std::size_t>>(0);
  // The tools with an output schema answer a record that holds no list, as
  // many tools do, so a client's calls of them start beside each other; the
  // tools without one are counted as answering a list.
  const Tool rows_[7] = {
      Tool{"slow", "Waits.", &empty_input_schema, &empty_input_schema, &slow, false},
      Tool{"fast", "Answers.", &empty_input_schema, &empty_input_schema, &fast, false},
      Tool{"huge", "Answers `bytes` bytes.", &empty_input_schema, nullptr, &huge, false},
      Tool{"huge_record", "Answers a record of `bytes` bytes.", &empty_input_schema, &empty_input_schema,
           &huge, false},
      Tool{"grown", "Answers as many bytes as the data holds.", &empty_input_schema, nullptr, &grown, false},
      Tool{"slow_unsized", "Waits; its answer may hold a list.", &empty_input_schema, nullptr, &slow, false},
      Tool{"get_activity_item", "Reads an activity's item from the cloud.", activity_item_tool().input_schema,
           activity_item_tool().output_schema, &counted_activity_item, false}};
  ToolSet set_;
  std::mutex lock_;
  std::vector<std::string> logged_;
  std::vector<std::size_t> dropped_unsent_;

  // Outlives every host: the last hold on a host may go with a call's task,
  // on one of these threads.
  static tasks::Pool& calls_pool() {
    static tasks::Pool pool{64};
    return pool;
  }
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
  void call(std::string_view tool, int id) { send(call_line(tool, id)); }
  static std::string call_line(std::string_view tool, int id, std::string_view arguments = "{}") {
    return testing::tool_call_line(id, tool, arguments);
  }
  // `count` calls of the stalling tools, with ids from `first`: records and
  // lists in turn, so that the session runs as many as both kinds allow.
  void stall(int count, int first = 1) {
    std::string lines;
    for (int id = first; id < first + count; ++id) lines += call_line(id % 2 ? "slow" : "slow_unsized", id);
    send(lines);
  }
};

// Waits until `ready` holds of the stalled calls; false if it never does.
template <class Ready>
bool wait_stalled(Ready ready) {
  auto& s = stalled();
  std::unique_lock hold(s.lock);
  return s.changed.wait_for(hold, std::chrono::seconds(120), [&] { return ready(s); });
}

// Whether the peer has closed `fd`, waiting a bound far past any close.
bool closed_by_peer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 60'000) != 1) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0 || (p.revents & POLLHUP);
}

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
    s.waiting = s.started = 0;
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

TEST_F(McpServerTest, NearTheDescriptorLimitTheOldestSilentConnectionsAreClosedAndTheOthersServed) {
  auto listener = McpListener::spawn(host, path(), {.connection = {.descriptors_kept_free = 16}});
  Client talking(path());
  ASSERT_EQ(talking.ping(), pong_line());
  std::vector<Client> silent;
  // Far from the limit, silent clients stay.
  for (int i = 0; i < 8; ++i) silent.emplace_back(path());
  EXPECT_EQ(silent.back().ping(9), pong_line(9));
  silent.pop_back();
  // Each client takes two descriptors of this process: its own end and the
  // listener's. Forty-four more reach into the reserve of 16 past the first 80.
  testing::LoweredDescriptorLimit low(96);
  ASSERT_TRUE(low.lowered());
  for (int i = 0; i < 44; ++i) silent.emplace_back(path());
  Client late(path());
  EXPECT_EQ(late.ping(2), pong_line(2));
  EXPECT_EQ(talking.ping(3), pong_line(3));
  ASSERT_TRUE(low.restore());
  // The oldest silent ones went; the newest silent one is still served.
  EXPECT_TRUE(closed_by_peer(silent.front().fd.get()));
  EXPECT_EQ(silent.back().ping(4), pong_line(4));
  EXPECT_GE(
      host->times_logged("mcp-dropped: An MCP client sent no line while Plovern held nearly all the files "
                         "it may open; it was disconnected."),
      1u);
}

// At quit the socket goes before the guard, so that a start coming then can
// take it; the clients being served are still answered.
TEST_F(McpServerTest, StoppingListeningFreesTheSocketAndTheServedGoOn) {
  auto listener = McpListener::spawn(host, path());
  Client served(path());
  ASSERT_EQ(served.ping(), pong_line());
  listener->stop_listening();
  EXPECT_FALSE(platform::connect_socket(path()));
  auto taken = platform::SocketListener::open(path());
  EXPECT_TRUE(taken) << taken.error();
  EXPECT_EQ(served.ping(2), pong_line(2));
  listener->stop_listening();  // once is enough; again is nothing
}

TEST_F(McpServerTest, DescriptorsSentWithoutAHandOverLineAreClosedAtOnce) {
  auto listener = McpListener::spawn(host, path());
  Client hoarder(path());
  for (int i = 0; i < 3; ++i) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    platform::Fd read_end(pipe_ends[0]), write_end(pipe_ends[1]);
    // One byte and no line feed, the write end of a pipe beside it.
    char byte = '{';
    iovec part{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    const int sent_fd = write_end.get();
    std::memcpy(CMSG_DATA(header), &sent_fd, sizeof sent_fd);
    ASSERT_EQ(::sendmsg(hoarder.fd.get(), &message, MSG_NOSIGNAL), 1);
    write_end = platform::Fd();
    // The pipe ends once the listener has closed the copy it was sent.
    pollfd p{read_end.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 60'000), 1) << i;
    EXPECT_TRUE(p.revents & POLLHUP) << i;
  }
  // The line those bytes began is still read (three braces make no message).
  hoarder.send(R"("jsonrpc":"2.0","id":5,"method":"ping"})"
               "\n");
  EXPECT_EQ(hoarder.next(), R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Parse error"}})");
}

// How many of this process's descriptors are the same socket, pipe or file
// as `fd` (both ends of a pipe count).
std::size_t holders_of(int fd) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto target = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  std::size_t n = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec))
    if (fs::read_symlink(entry.path(), ec) == target) ++n;
  return n;
}

// A relay started with a standard stream closed hands over its own socket in
// that stream's place: served, the application would read or write its own
// connection. Such a hand-over, or one of another connection into the
// application, is refused with the sentence the relay ends with, the
// connection closes, and nothing handed is kept. A client's own streams, an
// unnamed socket pair among them (as some clients give), are taken.
TEST_F(McpServerTest, AHandOverOfAConnectionIntoTheApplicationIsRefusedAndNothingHandedIsKept) {
  auto listener = McpListener::spawn(host, path());
  enum class Stream { pipe, socket_pair, this_connection, another_connection };
  struct Case {
    const char* name;
    Stream input, output;
    bool taken;
  };
  const Case cases[] = {
      {"the client's own pipes", Stream::pipe, Stream::pipe, true},
      {"an unnamed socket pair", Stream::socket_pair, Stream::socket_pair, true},
      {"its input is this connection", Stream::this_connection, Stream::pipe, false},
      {"its output is this connection", Stream::pipe, Stream::this_connection, false},
      {"both are this connection", Stream::this_connection, Stream::this_connection, false},
      {"its input is another connection into the application", Stream::another_connection, Stream::pipe,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client relay(path()), other(path());
    int pipe_ends[2], pair[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    platform::Fd pipe_read(pipe_ends[0]), pipe_write(pipe_ends[1]), pair_ours(pair[0]), pair_theirs(pair[1]);
    const auto pick = [&](Stream stream, bool input) {
      switch (stream) {
        case Stream::pipe:
          return input ? pipe_read.get() : pipe_write.get();
        case Stream::socket_pair:
          return pair_theirs.get();
        case Stream::this_connection:
          return relay.fd.get();
        case Stream::another_connection:
          return other.fd.get();
      }
      return -1;
    };
    const std::vector<int> handed{pick(c.input, true), pick(c.output, false)};
    std::vector<std::size_t> held;
    for (const int fd : handed) held.push_back(holders_of(fd));
    ASSERT_TRUE(send_with_fds(relay.fd.get(), hand_over_request, handed));
    if (c.taken) {
      EXPECT_EQ(relay.next(), std::string(hand_over_taken));
      continue;
    }
    ASSERT_EQ(relay.next(), hand_over_refused_line(own_connection_sentence));
    EXPECT_EQ(relay.next(), std::nullopt);
    for (std::size_t i = 0; i < handed.size(); ++i)
      EXPECT_TRUE(plovern_lib::testing::eventually([&] { return holders_of(handed[i]) == held[i]; }))
          << "descriptor " << i << " is still held";
  }
  EXPECT_EQ(
      host->times_logged(
          "mcp-refused: An MCP client's relay handed over a connection to Plovern itself; it was refused."),
      4u);
}

TEST_F(McpServerTest, AnotherClientsCallIsAnsweredWhileBusyClientsCallsStall) {
  // The first busy client runs four calls of each kind, the most a session
  // runs; the second takes all places left but one, kept for a client with
  // nothing running, which the third takes; each later one, running none,
  // starts one call past the 16, and so does the other client.
  const std::vector<int> held_after_each = {8, 15, 16, 17, 18};
  for (std::size_t busy_count = 1; busy_count <= held_after_each.size(); ++busy_count) {
    SCOPED_TRACE(busy_count);
    SetUp();
    auto listener = McpListener::spawn(host, path());
    std::vector<Client> busy;
    for (std::size_t b = 0; b < busy_count; ++b) {
      busy.emplace_back(path());
      busy.back().stall(40);
      ASSERT_TRUE(wait_stalled([&](Stalled& s) { return s.waiting == held_after_each[b]; }));
    }
    Client other(path());
    other.call("fast", 7);
    const auto answer = other.next();
    ASSERT_TRUE(answer);
    const Json fast_answer = Json::parse(*answer);
    EXPECT_EQ(fast_answer["id"], 7);
    EXPECT_EQ(fast_answer["result"]["structuredContent"], Json({{"fast", true}}));
    auto& s = stalled();
    {
      std::lock_guard hold(s.lock);
      EXPECT_EQ(s.waiting, held_after_each[busy_count - 1]);
      s.released = true;
    }
    s.changed.notify_all();
    for (auto& client : busy) {
      std::set<int> answered;
      for (int i = 0; i < 40; ++i) {
        auto line = client.next();
        ASSERT_TRUE(line);
        answered.insert(Json::parse(*line)["id"].get<int>());
      }
      EXPECT_EQ(answered.size(), 40u);
    }
  }
}

TEST_F(McpServerTest, AClientThatHangsUpHasItsCallsStoppedAndItsWaitingCallsDropped) {
  auto listener = McpListener::spawn(host, path());
  {
    Client first(path());
    {
      Client second(path());
      {
        // The first runs as many as a session may, the second the places
        // left but the one kept, the third that one.
        Client third(path());
        first.stall(100);
        ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 8; }));
        second.stall(100);
        ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 15; }));
        third.stall(100);
        ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 16; }));
      }
      // One at a time, each hang-up seen before the next, since the places a
      // client's stopped calls free go to a client still there: the third's
      // call stops, and its place is kept, none of its waiting calls taking it.
      ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 15; }));
    }
    // The second's calls stop, and none of its waiting calls takes a place
    // they free; the first runs as many as it may already.
    ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 8; }));
  }
  // The first gone too: its calls at work are stopped, and none of those waiting starts.
  ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 0; }));
  Client other(path());
  other.call("fast", 3);
  ASSERT_TRUE(other.next());
  EXPECT_EQ(other.ping(4), pong_line(4));
  std::lock_guard hold(stalled().lock);
  EXPECT_EQ(stalled().started, 16);
}

// The id of an answer line, or of a batch's first answer.
int answer_id(const std::string& line) {
  const Json answer = Json::parse(line);
  return (answer.is_array() ? answer.at(0) : answer)["id"].get<int>();
}

// The application ends as this does: its pool shuts down, which stops the
// calls at work, then the listener goes with its gate. Every call is
// answered, those still waiting for a place as stopped, their tool never
// called.
TEST_F(McpServerTest, AtTheEndTheCallsWaitingForAPlaceAreAnsweredStopped) {
  tasks::Pool pool{64};
  host = std::make_shared<StallingHost>(testing::make_test_state(nullptr), &pool);
  auto listener = McpListener::spawn(host, path());
  constexpr int each = 10;
  std::vector<std::unique_ptr<Client>> clients;
  for (std::size_t at_work : {8, 15, 16}) {
    clients.push_back(std::make_unique<Client>(path()));
    clients.back()->stall(each, static_cast<int>(clients.size() - 1) * each + 1);
    ASSERT_TRUE(wait_stalled([&](Stalled& s) { return s.waiting == static_cast<int>(at_work); }));
  }
  pool.shutdown();
  listener.reset();

  std::map<int, int> answered;
  std::size_t stopped = 0;
  for (auto& client : clients)
    while (auto line = client->next()) {
      ASSERT_NE(*line, "nothing came");
      const Json answer = Json::parse(*line);
      ++answered[answer["id"].get<int>()];
      if (answer["result"] == error_result(cloud::stopped_error().text)) ++stopped;
    }
  ASSERT_EQ(answered.size(), clients.size() * each);
  for (const auto& [id, times] : answered) EXPECT_EQ(times, 1) << "id " << id;
  std::lock_guard hold(stalled().lock);
  EXPECT_EQ(stalled().started, 16);
  EXPECT_EQ(stopped, clients.size() * each - 16);
}

TEST_F(McpServerTest, ACallWaitsOnlyForItsOwnKindsBound) {
  auto listener = McpListener::spawn(host, path());
  const auto calls = [](std::string_view tool, int first, int count, bool batched = false) {
    std::string lines;
    for (int id = first; id < first + count; ++id) {
      std::string line = Client::call_line(tool, id);
      if (batched) line = "[" + line.substr(0, line.size() - 1) + "]\n";
      lines += line;
    }
    return lines;
  };
  struct Row {
    const char* name;
    std::string first;    // answered and read before the rest
    std::string stalled;  // calls with ids 1 to 10 that stall
    int at_work;          // how many of them start
    std::string then;     // id 11, answered while they stall
  };
  const Row rows[] = {
      {"a record call beside list calls at their bound", "", calls("slow_unsized", 1, 6),
       int(most_calls_of_a_kind), calls("fast", 11, 1)},
      {"a batch beside list calls at their bound", "", calls("slow_unsized", 1, 6), int(most_calls_of_a_kind),
       calls("fast", 11, 1, true)},
      {"a list call beside batches at their bound", calls("huge", 100, 1), calls("slow", 1, 10, true),
       int(most_calls_of_a_kind), calls("huge", 11, 1)},
      {"a list call beside record calls at their bound", calls("huge", 100, 1), calls("slow", 1, 10),
       int(most_calls_of_a_kind), calls("huge", 11, 1)},
      {"a list call beside records and batches at their bound", calls("huge", 100, 1),
       calls("slow", 1, 5) + calls("slow", 6, 5, true), int(most_calls_of_a_kind), calls("huge", 11, 1)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SetUp();
    Client client(path());
    if (!row.first.empty()) {
      client.send(row.first);
      ASSERT_TRUE(client.next());
    }
    client.send(row.stalled);
    ASSERT_TRUE(wait_stalled([&](Stalled& s) { return s.waiting == row.at_work; }));
    client.send(row.then);
    const auto first = client.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(answer_id(*first), 11);
    const int stalled_calls = int(std::count(row.stalled.begin(), row.stalled.end(), '\n'));
    {
      std::lock_guard hold(stalled().lock);
      EXPECT_EQ(stalled().started, row.at_work);
      stalled().released = true;
    }
    stalled().changed.notify_all();
    std::set<int> answered;
    for (int i = 0; i < stalled_calls; ++i) {
      const auto line = client.next();
      ASSERT_TRUE(line);
      answered.insert(answer_id(*line));
    }
    EXPECT_EQ(answered.size(), std::size_t(stalled_calls));
  }
}

TEST_F(McpServerTest, AnswersThatTogetherOutgrowTheBudgetWaitAndArriveWhole) {
  // Both lines are read before what waits stops the reading, so both calls
  // are made before the client takes anything, however slow the machine.
  const ConnectionLimits limits{.pause_reading_bytes = 4 << 20, .most_unsent_bytes = 1 << 20};
  auto listener = McpListener::spawn(host, path(), {.connection = limits});
  for (const bool handed : {false, true}) {
    SCOPED_TRACE(handed ? "handed over" : "on the socket");
    Client client(path());
    // The relay's way: the client's streams handed over as pipes.
    int to_app[2], from_app[2];
    ASSERT_EQ(::pipe2(to_app, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(from_app, O_CLOEXEC), 0);
    platform::Fd app_in(to_app[0]), ours_out(to_app[1]), ours_in(from_app[0]), app_out(from_app[1]);
    int send_to = client.fd.get(), read_from = client.fd.get();
    if (handed) {
      ASSERT_TRUE(send_with_fds(client.fd.get(), hand_over_request, {app_in.get(), app_out.get()}));
      ASSERT_EQ(client.next(), std::string(hand_over_taken));
      app_in = platform::Fd();
      app_out = platform::Fd();
      send_to = ours_out.get();
      read_from = ours_in.get();
    }
    // Two answers of some 800 kB (the text twice: as content and as
    // structured content): either fits the budget, the two together do not.
    const std::string calls = Client::call_line("huge", 1, R"({"bytes":400000})") +
                              Client::call_line("huge", 2, R"({"bytes":400000})");
    ASSERT_TRUE(platform::send_all(send_to, calls));
    {
      // Taken only once both have been made.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
      for (;;) {
        if (host->made("huge") >= (handed ? 4u : 2u)) break;
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(1ms);
      }
    }
    // A slow reader: 16 kB at a time.
    platform::LineSplitter lines(std::size_t{4} << 20);
    std::vector<std::string> got;
    while (got.size() < 2) {
      pollfd p{read_from, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 60'000), 1);
      char chunk[16384];
      const ssize_t n = ::read(read_from, chunk, sizeof chunk);
      ASSERT_GT(n, 0) << "the session ended with " << got.size() << " answers";
      lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
      while (auto line = lines.next()) got.push_back(std::move(*line));
      std::this_thread::sleep_for(200us);
    }
    for (const auto& line : got) {
      const Json answer = Json::parse(line);
      ASSERT_TRUE(answer.contains("result") && answer["result"].contains("structuredContent"))
          << line.substr(0, 400);
      EXPECT_EQ(answer["result"]["structuredContent"]["text"].get<std::string>().size(), 400'000u);
    }
    const auto logged = host->logged();
    EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                            [](const std::string& l) { return l.starts_with("mcp-dropped"); }),
              0);
  }
}

// A state signed in to org "o1" against a stand-in cloud that keeps one
// activity, "a1", whose item answers a line of about `answer_line` bytes:
// its first read is answered at once, the later ones held until released.
// Identical GETs in flight share one exchange, so calls of it that come
// while one is held all answer together once it is let go.
struct HeldItemCloud {
  static constexpr const char* raw_path = "/v1/orgs/o1/activities/a1/raw";
  plovern_lib::testing::TestFolder folder;
  plovern_testing::CloudServer server;
  std::shared_ptr<AppState> state;

  explicit HeldItemCloud(std::size_t text_bytes) {
    const auto saved = folder.path() / "session.json";
    std::ofstream(saved, std::ios::binary) << R"({"token":"tok","org":"o1"})";
    ::chmod(saved.c_str(), 0600);
    auto connection = std::make_shared<cloud::CloudConnection>(server.url());
    state = testing::make_test_state(std::make_shared<CloudClient>(
        connection, "Plovern on box", std::make_unique<account::FileSessionStore>(saved)));
    const std::string item = Json{{"text", std::string(text_bytes, 'x')}}.dump();
    server.once("GET", raw_path, plovern_testing::Reply::json(200, item));
    auto held = plovern_testing::Reply::json(200, item);
    held.hold = true;
    server.on("GET", raw_path, held);
  }
};

TEST_F(McpServerTest, AClientThatNeverReadsHoldsAtMostItsBudgetAndFourAnswersOfEachKind) {
  const std::size_t budget = std::size_t{4} << 20, answer_line = 800'200;
  // Its lines all read at once, as a client's burst is: every call could start.
  const ConnectionLimits limits{
      .pause_reading_bytes = std::size_t{64} << 20, .most_unsent_bytes = budget, .longest_stall = 2s};
  const std::string large = R"({"bytes":400000})", small = R"({"bytes":10})", item = R"({"activityId":"a1"})";
  // Whatever came first, a call starts only while the budget holds what
  // waits, beside at most three others of its kind, each adding at most
  // one answer.
  struct Case {
    const char* name;
    std::string tool, arguments;
    int calls;
    // What is answered and read first, on this client or another.
    std::string first_tool, first_arguments;
    bool first_on_another;
    std::size_t grown_from;
    // The calls read one record from the stand-in cloud, all that start
    // sharing one GET, which is held until they have: their answers are
    // made together, each call having found nothing waiting when it started.
    bool one_held_read = false;
  };
  const Case cases[] = {
      {"the tool's first calls", "huge", large, 16, "", "", false, 0},
      {"after a small answer for other arguments", "huge", large, 16, "huge", small, false, 0},
      {"after another client's small answer", "huge", large, 16, "huge", small, true, 0},
      {"after the data grew between two calls", "grown", large, 16, "grown", "{}", false, 10},
      {"calls of a large record", "huge_record", large, 40, "", "", false, 0},
      {"40 calls of one record read together", "get_activity_item", item, 40, "get_activity_item", item,
       false, 0, true},
      {"100 calls of one record read together", "get_activity_item", item, 100, "get_activity_item", item,
       false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A host of its own: nothing any earlier case answered is known to it.
    std::optional<HeldItemCloud> cloud;
    if (c.one_held_read) cloud.emplace(399'000);
    auto host = cloud ? std::make_shared<StallingHost>(cloud->state) : std::make_shared<StallingHost>();
    auto listener = McpListener::spawn(host, path(), {.connection = limits});
    grown_bytes = c.grown_from;
    Client client(path());
    if (!c.first_tool.empty()) {
      std::optional<Client> another;
      Client& asking = c.first_on_another ? another.emplace(path()) : client;
      asking.send(Client::call_line(c.first_tool, 0, c.first_arguments));
      const auto first = asking.next();
      ASSERT_TRUE(first);
      if (c.one_held_read) {
        ASSERT_NE(first->find("structuredContent"), std::string::npos) << first->substr(0, 400);
        ASSERT_LE(first->size() + 1, answer_line);
        ASSERT_GT(first->size() + 1, answer_line - 4'000);
      }
    }
    grown_bytes = 400'000;
    const std::size_t made_before = host->made(c.tool);
    // Answers of some 800 kB, none of them read.
    std::string calls;
    for (int id = 1; id <= c.calls; ++id) calls += Client::call_line(c.tool, id, c.arguments);
    if (c.one_held_read) {
      // The first call's answer comes before its place at the gate is given
      // back; with it still at work, only three of the calls would start.
      ASSERT_TRUE(plovern_lib::testing::eventually([&] { return host->ended() == host->started(); }));
      // Its pong comes once every call before it has been handed to the
      // gate, so every call that starts before an answer is made has.
      const std::size_t before = host->started();
      item_calls = 0;
      client.send(calls + R"({"jsonrpc":"2.0","id":0,"method":"ping"})" + "\n");
      ASSERT_EQ(client.next(), pong_line(0));
      // Four start together, as many as a fresh session's calls of a tool
      // that share one read may.
      const std::size_t started = host->started() - before;
      EXPECT_EQ(started, most_calls_of_a_kind);
      // Those calls have all come to the one GET held.
      ASSERT_TRUE(plovern_lib::testing::eventually(
          [&] { return item_calls == started && cloud->server.count("GET", HeldItemCloud::raw_path) == 2; },
          120s));
      cloud->server.release_held();
    } else {
      client.send(calls);
    }
    ASSERT_TRUE(plovern_lib::testing::eventually([&] { return !host->dropped_unsent().empty(); }, 120s));
    const std::size_t unsent = host->dropped_unsent().front();
    EXPECT_LE(unsent, budget + most_calls_of_a_kind * answer_line);
    EXPECT_GT(unsent, answer_line);
    EXPECT_LT(host->made(c.tool) - made_before, std::size_t(c.calls));
  }
}

// The application's own host, watched: its calls run on the process's pool,
// with every tool of the application, and it counts the calls that take a
// place at the gate and those that have given it back.
class WatchedAppHost final : public Host {
 public:
  explicit WatchedAppHost(std::shared_ptr<AppState> state) : app_(make_app_host(std::move(state))) {}
  AppState& state() override { return app_->state(); }
  bool signed_in() const override { return app_->signed_in(); }
  bool moving_to_cloud() const override { return app_->moving_to_cloud(); }
  void submit(std::function<void(std::stop_token)> task) override {
    ++started_;
    app_->submit([task = std::move(task), ended = ended_](std::stop_token stop) mutable {
      {
        // The place is given back, and what it lets start is started, as the turn goes.
        auto turn = std::move(task);
        turn(std::move(stop));
      }
      ++*ended;
    });
  }
  std::string version() const override { return app_->version(); }
  const ToolSet& tool_set(const std::string* client) const override { return app_->tool_set(client); }
  std::size_t started() const { return started_; }
  std::size_t ended() const { return *ended_; }

 private:
  std::shared_ptr<Host> app_;
  std::atomic<std::size_t> started_{0};
  std::shared_ptr<std::atomic<std::size_t>> ended_ = std::make_shared<std::atomic<std::size_t>>(0);
};

TEST_F(McpServerTest, TheApplicationHoldsForAClientThatNeverReadsItsBudgetAndFourAnswersOfARecord) {
  // The application's own limits: 32 MiB waiting, four calls of a kind at work.
  const std::size_t budget = ConnectionLimits{}.most_unsent_bytes;
  const std::string item = R"({"activityId":"a1"})";
  struct Case {
    int calls;
    // The item's text: its answer holds it twice, as text and as the record.
    std::size_t text_bytes;
    // How many of its answers the budget holds.
    std::size_t fit;
  };
  const Case cases[] = {{40, 8'000'000, 2}, {100, 8'000'000, 2}, {40, 4'000'000, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.calls) + " calls of an item of " + std::to_string(c.text_bytes) + " bytes");
    HeldItemCloud cloud(c.text_bytes);
    auto host = std::make_shared<WatchedAppHost>(cloud.state);
    auto listener = McpListener::spawn(host, path());
    Client client(path());
    client.send(Client::call_line("get_activity_item", 0, item));
    const auto first = client.next();
    ASSERT_TRUE(first);
    ASSERT_NE(first->find("structuredContent"), std::string::npos) << first->substr(0, 400);
    const std::size_t answer_line = first->size() + 1;
    ASSERT_EQ(budget / answer_line, c.fit);
    ASSERT_TRUE(plovern_lib::testing::eventually([&] { return host->ended() == host->started(); }));
    const std::size_t before = host->started();
    std::string lines;
    for (int id = 1; id <= c.calls; ++id) lines += Client::call_line("get_activity_item", id, item);
    // The pong comes while the item's read is held, once every call before
    // it has been handed to the gate.
    const int ping = c.calls + 1;
    client.send(lines + R"({"jsonrpc":"2.0","id":)" + std::to_string(ping) + R"(,"method":"ping"})" + "\n");
    ASSERT_EQ(client.next(), pong_line(ping));
    cloud.server.release_held();
    // Once every call that started has given its place back, nothing more
    // starts until the client takes some of what waits.
    ASSERT_TRUE(plovern_lib::testing::eventually(
        [&] { return host->started() > before && host->ended() == host->started(); }, 300s));
    const std::size_t made = host->ended() - before;
    EXPECT_LE(made, c.fit + most_calls_of_a_kind);
    EXPECT_LE(cloud.server.count("GET", HeldItemCloud::raw_path) - 1, made);
    // What was held for the client, taken now.
    std::size_t held = 0;
    for (std::size_t i = 0; i < made; ++i) {
      const auto answer = client.next();
      ASSERT_TRUE(answer);
      ASSERT_NE(answer->find("structuredContent"), std::string::npos) << answer->substr(0, 400);
      held += answer->size() + 1;
    }
    EXPECT_LE(held, budget + most_calls_of_a_kind * answer_line);
    EXPECT_GT(held, budget);
  }
}

// A client that ends its input once its calls are in, and reads slowly.
TEST_F(McpServerTest, TheLingerStopsTheCallsAtWorkAndWhatWasMadeIsDeliveredWhole) {
  struct Case {
    const char* name;
    bool relayed, reads;
  };
  const Case cases[] = {
      {"on the socket", false, true},
      {"through the relay", true, true},
      {"through the relay, never read", true, false},
  };
  const std::string initialize =
      R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
      R"("capabilities":{},"clientInfo":{"name":"slow reader","version":"1"}}})"
      "\n";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    const std::size_t made_before = host->made("huge");
    const ConnectionLimits limits{.pause_reading_bytes = std::size_t{64} << 20,
                                  .longest_stall = c.reads ? 120'000ms : 500ms,
                                  .linger = 200ms};
    auto listener = McpListener::spawn(host, path(), {.connection = limits});
    Client client(path());
    // The relay's ends: what the client writes, and what it reads.
    int to_relay[2], from_relay[2];
    ASSERT_EQ(::pipe2(to_relay, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(from_relay, O_CLOEXEC), 0);
    platform::Fd relay_in(to_relay[0]), client_out(to_relay[1]), client_in(from_relay[0]),
        relay_out(from_relay[1]);
    std::optional<Result<void>> relayed;
    std::thread relay;
    int send_to = client.fd.get(), read_from = client.fd.get();
    if (c.relayed) {
      relay = std::thread([&] { relayed = relay_mcp(relay_in.get(), relay_out.get(), client.fd.get()); });
      send_to = client_out.get();
      read_from = client_in.get();
    }
    // Two answers of some 800 kB, then a call that runs until it is stopped;
    // the three run side by side.
    ASSERT_TRUE(platform::send_all(send_to, initialize + Client::call_line("huge", 1, R"({"bytes":400000})") +
                                                Client::call_line("huge", 2, R"({"bytes":400000})") +
                                                Client::call_line("slow", 3)));
    if (!c.reads) {
      // Let go while its answers wait: the relay says what was lost.
      relay.join();
      ASSERT_TRUE(relayed);
      ASSERT_FALSE(*relayed);
      EXPECT_NE(
          relayed->error().find("bytes of Plovern's answers could not be delivered: the client took none "
                                "of its answers for 500 ms."),
          std::string::npos)
          << relayed->error();
      continue;
    }
    ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.started == 1; }));
    ASSERT_TRUE(
        plovern_lib::testing::eventually([&] { return host->made("huge") == made_before + 2; }, 120s));
    if (c.relayed)
      client_out = platform::Fd();
    else
      ::shutdown(client.fd.get(), SHUT_WR);
    // The linger's end stops the call still at work.
    ASSERT_TRUE(wait_stalled([](Stalled& s) { return s.waiting == 0; }));
    // Read slowly, 16 kB at a time, to the end.
    platform::LineSplitter lines(std::size_t{4} << 20);
    std::vector<std::string> got;
    for (;;) {
      pollfd p{read_from, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 60'000), 1);
      char chunk[16384];
      const ssize_t n = ::read(read_from, chunk, sizeof chunk);
      if (n <= 0) break;
      lines.append(std::string_view(chunk, static_cast<std::size_t>(n)));
      while (auto line = lines.next()) got.push_back(std::move(*line));
      if (c.relayed && got.size() == 3) break;  // the relay's own end of the pipe stays open
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(Json::parse(got[0])["id"], 0);
    std::set<int> answered;
    for (std::size_t i = 1; i <= 2; ++i) {
      const Json answer = Json::parse(got[i]);
      answered.insert(answer["id"].get<int>());
      EXPECT_EQ(answer["result"]["structuredContent"]["text"].get<std::string>().size(), 400'000u);
    }
    EXPECT_EQ(answered, (std::set<int>{1, 2}));
    if (c.relayed) {
      relay.join();
      ASSERT_TRUE(relayed);
      EXPECT_TRUE(*relayed) << relayed->error();
      relay_out = platform::Fd();
      // Nothing more comes: the stopped call's answer is not sent.
      char byte;
      EXPECT_EQ(::read(read_from, &byte, 1), 0);
    } else {
      EXPECT_TRUE(lines.rest().value_or("").empty());
    }
  }
}

TEST_F(McpServerTest, OutOfDescriptorsTheListenerWaitsAndThenServes) {
  // No reserve: what is tried here is the accept that finds no descriptor.
  auto listener = McpListener::spawn(host, path(), {.connection = {.descriptors_kept_free = 0}});
  Client first(path());
  ASSERT_EQ(first.ping(), pong_line());
  testing::LoweredDescriptorLimit low(16);
  ASSERT_TRUE(low.lowered());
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
  ASSERT_TRUE(low.restore());
  EXPECT_EQ(Client(path()).ping(5), pong_line(5));
}

}  // namespace
}  // namespace plovern_lib::mcp
