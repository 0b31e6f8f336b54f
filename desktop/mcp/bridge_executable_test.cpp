// The two relays as their clients start them: the real executable in
// `--mcp` and Chrome host modes, against the real application running
// headless. Run by CTest with PLOVERN_EXECUTABLE set; skipped alone.

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "desktop/platform/local_socket.h"
#include "testing/eventually.h"
#include "testing/executable_test.h"
#include "testing/test_folder.h"

extern char** environ;

namespace plovern_lib {
namespace {

using namespace std::chrono_literals;
using platform::Fd;
namespace fs = std::filesystem;

// A child of the executable with its own home and runtime folder, its
// standard streams pipes of the test's, but those `closed` (as a launcher may
// close them) and its input `input` when one is given.
class Child {
 public:
  Child(const char* exe, const fs::path& home, std::vector<std::string> args, std::vector<int> closed = {},
        int input = -1) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      std::string_view kv(*e);
      if (kv.starts_with("DISPLAY=") || kv.starts_with("WAYLAND_DISPLAY=") || kv.starts_with("XDG_") ||
          kv.starts_with("HOME=") || kv.starts_with("PLOVERN_"))
        continue;
      env.emplace_back(kv);
    }
    env.push_back("HOME=" + home.string());
    env.push_back("PLOVERN_RUNTIME_DIR=" + (home.parent_path() / "run").string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
      throw std::runtime_error("pipes");
    in_ = Fd(in[1]), out_ = Fd(out[0]), err_ = Fd(err[0]);
    Fd child_in(in[0]), child_out(out[1]), child_err(err[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int given[] = {input >= 0 ? input : child_in.get(), child_out.get(), child_err.get()};
    for (int fd = 0; fd <= 2; ++fd)
      if (std::find(closed.begin(), closed.end(), fd) != closed.end())
        posix_spawn_file_actions_addclose(&actions, fd);
      else
        posix_spawn_file_actions_adddup2(&actions, given[fd], fd);
    std::string program = exe;
    std::vector<char*> argv{program.data()};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int failed = ::posix_spawn(&pid_, exe, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("spawn");
  }
  ~Child() {
    in_ = Fd();
    if (writer_.joinable()) writer_.join();
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  void writes(std::vector<std::string> writes) {
    writer_ = std::thread([this, writes = std::move(writes)] {
      for (const auto& w : writes)
        if (!platform::send_all(in_.get(), w)) break;
    });
  }
  void closes_input() {
    if (writer_.joinable()) writer_.join();
    in_ = Fd();
  }
  int out() const { return out_.get(); }
  int in() const { return in_.get(); }
  void closes_output() { out_ = Fd(); }
  // Its exit code, with all it wrote on standard error.
  std::pair<int, std::string> ends() {
    std::string errors = all_errors();
    int status = 0;
    ::waitpid(std::exchange(pid_, -1), &status, 0);
    return {exit_code(status), errors};
  }
  // The same, once it has ended before `limit`; none while it still runs.
  std::optional<std::pair<int, std::string>> ends_within(std::chrono::steady_clock::time_point limit) {
    int status = 0;
    if (!plovern_lib::testing::eventually(
            [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; },
            std::chrono::duration_cast<std::chrono::milliseconds>(limit - std::chrono::steady_clock::now())))
      return std::nullopt;
    pid_ = -1;
    return std::make_pair(exit_code(status), all_errors());
  }
  pid_t pid() const { return pid_; }

 private:
  std::string all_errors() const {
    std::string errors;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err_.get(), buffer, sizeof buffer)) > 0;)
      errors.append(buffer, static_cast<std::size_t>(n));
    return errors;
  }
  static int exit_code(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  pid_t pid_ = -1;
  Fd in_, out_, err_;
  std::thread writer_;
};

bool read_exact(int fd, std::string& out, std::size_t n) {
  out.resize(n);
  for (std::size_t got = 0; got < n;) {
    const ssize_t r = ::read(fd, out.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

std::string le32(std::size_t n) {
  return {static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff), static_cast<char>(n >> 16 & 0xff),
          static_cast<char>(n >> 24 & 0xff)};
}

using Executable = plovern_testing::ExecutableTest;

// The application running headless in a home of its own.
struct RunningApp {
  explicit RunningApp(const char* exe) : app(exe, made(home()), {"--hidden"}) {}
  fs::path home() const { return folder.path() / "home"; }
  // Its MCP socket, in its runtime folder.
  fs::path socket() const {
    return folder.path() / "run" / platform::mcp_socket_name(platform::user_name(::getuid()));
  }
  // Waits until it listens there.
  bool listens() const {
    return plovern_lib::testing::eventually([&] { return bool(platform::connect_socket(socket())); }, 60s,
                                            50ms);
  }
  static fs::path made(const fs::path& folder) {
    fs::create_directories(folder);
    return folder;
  }

  testing::TestFolder folder;
  Child app;
};

TEST_F(Executable, RelaysBurstsThroughBothRelaysAnsweringEachOnce) {
  RunningApp running(exe);
  Child& app = running.app;
  const fs::path home = running.home();
  ASSERT_TRUE(running.listens());

  // Twenty rounds of 10,000 run in-process (Relays.*); the application's
  // session answers a ping in about 2 ms here, so one smaller round.
  constexpr std::size_t count = 2'000;
  for (int round = 0; round < 1; ++round)
    for (const bool chrome : {false, true})
      for (const bool one_write : {true, false}) {
        SCOPED_TRACE(fmt::format("round {}, {}, {}", round, chrome ? "chrome host" : "--mcp",
                                 one_write ? "one write" : "a line a write"));
        Child relay(exe, home, {chrome ? "chrome-extension://abcdefghijklmnopabcdefghijklmnop/" : "--mcp"});
        std::vector<std::string> writes;
        for (std::size_t id = 0; id < count; ++id) {
          const auto json = fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"ping"}})", id);
          auto m = chrome ? le32(json.size()) + json : json + "\n";
          if (one_write && !writes.empty())
            writes.back() += m;
          else
            writes.push_back(std::move(m));
        }
        relay.writes(std::move(writes));
        std::vector<int> seen(count);
        std::optional<platform::LineReader> lines;
        if (!chrome) lines.emplace(relay.out(), std::size_t{1} << 20);
        for (std::size_t n = 0; n < count; ++n) {
          // The reader stops now and then, so every buffer on the way fills.
          if (n % 500 == 0) std::this_thread::sleep_for(20ms);
          std::optional<std::string> answer;
          if (chrome) {
            std::string header, body;
            if (read_exact(relay.out(), header, 4)) {
              const auto* u = reinterpret_cast<const unsigned char*>(header.data());
              if (read_exact(relay.out(), body, u[0] | u[1] << 8 | u[2] << 16 | std::size_t{u[3]} << 24))
                answer = body;
            }
          } else {
            answer = lines->next();
          }
          ASSERT_TRUE(answer) << n << " answers: " << relay.ends().second;
          ++seen.at(std::stoul(answer->substr(answer->find("\"id\":") + 5)));
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(count));
        relay.closes_input();
        EXPECT_EQ(relay.ends(), std::make_pair(0, std::string()));
      }
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.ends().first, 0);
}

// Whether a process holds the pipe that `fd` is one end of.
bool holds_pipe(pid_t pid, int fd) {
  struct stat about {};
  if (::fstat(fd, &about) != 0) return false;
  const std::string name = fmt::format("pipe:[{}]", about.st_ino);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fmt::format("/proc/{}/fd", pid), ec))
    if (fs::read_symlink(entry.path(), ec).string() == name) return true;
  return false;
}

TEST_F(Executable, TheMcpRelayHandsItsStreamsToTheAppAndEndsAsTheSessionDoes) {
  RunningApp running(exe);
  Child& app = running.app;
  const fs::path home = running.home();
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})" "\n";
  ASSERT_TRUE(running.listens());
  struct Case {
    const char* name;
    std::function<void(Child&)> ending;
    std::pair<int, std::string> ends;
  };
  const Case cases[] = {
      {"the client closes its input", [](Child& relay) { relay.closes_input(); }, {0, ""}},
      {"the client's output is gone while it still asks",
       [&](Child& relay) {
         relay.closes_output();
         EXPECT_TRUE(platform::send_all(relay.in(), ping));
       },
       {1, "plovern --mcp: Broken pipe (os error 32)\n"}},
      {"the application quits", [&](Child&) { ::kill(app.pid(), SIGTERM); }, {0, ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Child relay(exe, home, {"--mcp"});
    platform::LineReader lines(relay.out(), 1 << 20);
    ASSERT_TRUE(platform::send_all(relay.in(), ping));
    EXPECT_EQ(lines.next(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    // The application itself now holds both of the client's pipes.
    EXPECT_TRUE(holds_pipe(app.pid(), relay.in()));
    EXPECT_TRUE(holds_pipe(app.pid(), relay.out()));
    c.ending(relay);
    EXPECT_EQ(relay.ends(), c.ends);
  }
  EXPECT_EQ(app.ends().first, 0);
}

// The application killed while the client it was handed has not read its
// answer: the client keeps only the part the pipe took, with no line end,
// and the relay fails with the bytes lost. Killed with every answer read,
// the relay ends well.
TEST_F(Executable, TheMcpRelayFailsWhenTheAppIsKilledInsideAnAnswer) {
  const std::string ping = std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + "\n";
  // The whole listing, far more than a pipe holds.
  const std::string list = std::string(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})") + "\n";
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside ? "inside an answer" : "after every answer");
    RunningApp running(exe);
    Child& app = running.app;
    const fs::path home = running.home();
    ASSERT_TRUE(running.listens());
    Child relay(exe, home, {"--mcp"});
    platform::LineReader lines(relay.out(), 1 << 20);
    ASSERT_TRUE(platform::send_all(relay.in(), ping));
    EXPECT_EQ(lines.next(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    ASSERT_TRUE(holds_pipe(app.pid(), relay.out()));
    if (inside) {
      // Killed once the pipe is full: the listing's line is begun, not ended.
      ASSERT_TRUE(platform::send_all(relay.in(), list));
      const int room = ::fcntl(relay.out(), F_GETPIPE_SZ);
      ASSERT_TRUE(plovern_lib::testing::eventually([&] {
        int held = 0;
        return ::ioctl(relay.out(), FIONREAD, &held) == 0 && held >= room;
      }));
    }
    if (!inside) {
      // The application lowers its count of unwritten bytes just after the
      // write of the answer returns, so a kill that falls between the two
      // is told as bytes lost, though the client has them: the one moment
      // the relay cannot tell apart. Here the answer was written long ago.
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ::kill(app.pid(), SIGKILL);
    const auto [code, errors] = relay.ends();
    if (inside) {
      EXPECT_EQ(code, 1);
      EXPECT_TRUE(errors.starts_with("plovern --mcp: ")) << errors;
      const std::string told = " bytes of Plovern's answers could not be delivered: Plovern quit first.\n";
      EXPECT_TRUE(errors.ends_with(told)) << errors;
      // What the client still reads is the cut line, and nothing ends it.
      std::string rest;
      char buffer[65536];
      for (ssize_t n; (n = ::read(relay.out(), buffer, sizeof buffer)) > 0;)
        rest.append(buffer, static_cast<std::size_t>(n));
      EXPECT_TRUE(rest.starts_with(R"({"jsonrpc":"2.0","id":2,"result":{"tools":[)")) << rest.substr(0, 100);
      EXPECT_EQ(rest.find('\n'), std::string::npos);
    } else {
      EXPECT_EQ(std::make_pair(code, errors), std::make_pair(0, std::string()));
    }
    EXPECT_EQ(app.ends().first, 128 + SIGKILL);
  }
}

// How many descriptors a process holds.
std::size_t descriptors_of(pid_t pid) {
  std::size_t n = 0;
  std::error_code ec;
  for (auto it = fs::directory_iterator(fmt::format("/proc/{}/fd", pid), ec); !ec && it != fs::end(it);
       it.increment(ec))
    ++n;
  return n;
}

// Launchers that close a relay's standard streams: the relay puts the null
// device in their place before it connects, so its socket never takes one's
// number and is never handed over as the client's own stream. Each ends at
// once, as with a client whose input has ended, and the application keeps
// nothing it was handed. A relay whose input is itself a connection into the
// application is refused, and says so.
TEST_F(Executable, RelaysStartedWithStandardStreamsClosedEndAndTheAppKeepsNothingTheyHanded) {
  RunningApp running(exe);
  Child& app = running.app;
  const fs::path home = running.home();
  ASSERT_TRUE(running.listens());
  const fs::path socket = running.socket();
  {
    // One whole session first, so that what the application opens once is held already.
    Child relay(exe, home, {"--mcp"});
    platform::LineReader lines(relay.out(), 1 << 20);
    ASSERT_TRUE(
        platform::send_all(relay.in(), std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + "\n"));
    EXPECT_EQ(lines.next(), R"({"jsonrpc":"2.0","id":1,"result":{}})");
    relay.closes_input();
    ASSERT_EQ(relay.ends(), std::make_pair(0, std::string()));
  }
  const std::string chrome = "chrome-extension://abcdefghijklmnopabcdefghijklmnop/";
  struct Case {
    const char* name;
    std::string arg;
    std::vector<int> closed;
    int relays;
    bool into_the_app = false;  // its input a connection into the application
  };
  const Case cases[] = {
      {"--mcp without its input, ten at once", "--mcp", {0}, 10},
      {"--mcp without its output", "--mcp", {1}, 1},
      {"--mcp without any standard stream", "--mcp", {0, 1, 2}, 1},
      {"the Chrome host without its input", chrome, {0}, 1},
      {"the Chrome host without any standard stream", chrome, {0, 1, 2}, 1},
      {"--mcp whose input is a connection into the application", "--mcp", {}, 1, true},
  };
  const auto app_holds = [&] { return descriptors_of(app.pid()); };
  const std::size_t before = app_holds();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<Fd> into;
    if (c.into_the_app) {
      auto connected = platform::connect_socket(socket);
      ASSERT_TRUE(connected) << connected.error();
      into = std::move(*connected);
    }
    std::vector<std::unique_ptr<Child>> relays;
    for (int i = 0; i < c.relays; ++i)
      relays.push_back(std::make_unique<Child>(exe, home, std::vector<std::string>{c.arg}, c.closed,
                                               into ? into->get() : -1));
    // Those given an input of ours see it end.
    for (auto& relay : relays) relay->closes_input();
    // Each ends in its own time: an `--mcp` session with its client's input,
    // the Chrome host once the application has been quiet for 2 s.
    const auto limit = std::chrono::steady_clock::now() + 60s;
    std::pair<int, std::string> expected{0, ""};
    if (c.into_the_app)
      expected = {1,
                  "plovern --mcp: The client's input or output is a connection to Plovern itself, which "
                  "Plovern cannot serve. Start plovern --mcp with the client's own input and output.\n"};
    for (std::size_t i = 0; i < relays.size(); ++i) {
      const auto ended = relays[i]->ends_within(limit);
      if (!ended) {
        ADD_FAILURE() << "relay " << i << " still runs";
        continue;
      }
      EXPECT_EQ(*ended, expected) << "relay " << i;
    }
    // Killed if they still run: what the application keeps then is kept for good.
    relays.clear();
    into.reset();
    EXPECT_TRUE(plovern_lib::testing::eventually([&] { return app_holds() <= before; }, 60s))
        << app_holds() << " descriptors held, " << before << " before";
  }
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.ends().first, 0);
}

TEST_F(Executable, ARelayTellsWhyTheAppItStartedEndedAtOnce) {
  testing::TestFolder folder;
  // A home that is a file: the data folder cannot be made.
  const fs::path home = folder.path() / "home";
  std::ofstream(home) << "a file\n";
  for (const auto& [arg, prefix] :
       {std::pair<std::string, std::string>{"--mcp", "plovern --mcp: "},
        {"chrome-extension://abcdefghijklmnopabcdefghijklmnop/", "plovern (chrome host): "}}) {
    SCOPED_TRACE(arg);
    const auto began = std::chrono::steady_clock::now();
    Child relay(exe, home, {arg});
    const auto [code, errors] = relay.ends();
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(errors.starts_with(prefix + "Plovern ended before it answered (exit status 101): "
                                            "error while running application: "))
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // Long before the 20 seconds a start is given.
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  }
}

}  // namespace
}  // namespace plovern_lib
