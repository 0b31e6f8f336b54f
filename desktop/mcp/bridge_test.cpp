#include "desktop/mcp/bridge.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/app/entry.h"
#include "desktop/mcp/relay_test_support.h"
#include "desktop/result.h"
#include "json/json.h"
#include "testing/test_folder.h"

extern char** environ;

namespace plovern_lib::mcp {
namespace {

using platform::Fd;
using plovern_core::json::Json;

std::string le32(std::uint32_t n) {
  return {static_cast<char>(n & 0xff), static_cast<char>(n >> 8 & 0xff), static_cast<char>(n >> 16 & 0xff),
          static_cast<char>(n >> 24 & 0xff)};
}

// The length a Chrome frame's four-byte header gives.
std::size_t le32_at(std::string_view header) {
  const auto* u = reinterpret_cast<const unsigned char*>(header.data());
  return u[0] | u[1] << 8 | u[2] << 16 | std::size_t{u[3]} << 24;
}

bool read_exact(int fd, std::string& out, std::size_t n) {
  out.resize(n);
  std::size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out.data() + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<std::size_t>(r);
  }
  return true;
}

// Chrome on the host's standard streams and the application on its socket,
// with the host relaying between them on a thread of its own.
class ChromeDriver {
 public:
  ChromeDriver() {
    testing::RelayStreams s;
    chrome_in_ = std::move(s.client_in), chrome_out_ = std::move(s.client_out);
    host_in_ = std::move(s.relay_in), host_out_ = std::move(s.relay_out);
    host_app_ = std::move(s.relay_socket), app_ = std::move(s.app_socket);
    result_ = std::async(std::launch::async, [this] {
      // Nothing answers after Chrome goes in these tests: a short wait for answers.
      auto done = relay_chrome_frames(host_in_.get(), host_out_.get(), host_app_.get(),
                                      {.quiet = std::chrono::milliseconds(50)});
      host_out_ = Fd();  // Chrome sees the end of the host's output
      return done;
    });
  }
  ~ChromeDriver() {
    chrome_in_ = Fd();
    app_ = Fd();
    if (result_.valid()) result_.wait();
  }
  // Chrome writes; a thread of its own, as the host may not read it all at once.
  void chrome_writes(std::string bytes) {
    writers_.emplace_back(
        [fd = chrome_in_.get(), bytes = std::move(bytes)] { (void)platform::send_all(fd, bytes); });
  }
  void chrome_sends(std::string_view body) {
    chrome_writes(le32(static_cast<std::uint32_t>(body.size())) + std::string(body));
  }
  void chrome_closes() {
    for (auto& w : writers_) w.join();
    writers_.clear();
    chrome_in_ = Fd();
  }
  // The next line the application reads.
  std::optional<std::string> app_reads() {
    if (!lines_) lines_.emplace(app_.get(), std::size_t{80} << 20);
    return lines_->next();
  }
  void app_writes(std::string bytes) {
    writers_.emplace_back(
        [fd = app_.get(), bytes = std::move(bytes)] { (void)platform::send_all(fd, bytes); });
  }
  void app_closes() {
    for (auto& w : writers_) w.join();
    writers_.clear();
    app_ = Fd();
  }
  // The next frame Chrome reads; none at the end of the host's output.
  std::optional<std::string> chrome_reads() {
    std::string header, body;
    if (!read_exact(chrome_out_.get(), header, 4)) return std::nullopt;
    if (!read_exact(chrome_out_.get(), body, le32_at(header))) return std::nullopt;
    return body;
  }
  Result<void> outcome() {
    for (auto& w : writers_) w.join();
    writers_.clear();
    return result_.get();
  }

 private:
  Fd chrome_in_, host_in_, host_out_, chrome_out_, host_app_, app_;
  std::future<Result<void>> result_;
  std::vector<std::jthread> writers_;
  std::optional<platform::LineReader> lines_;
};

TEST(ChromeHost, RelaysFramesAsLines) {
  ChromeDriver d;
  d.chrome_sends("");
  EXPECT_EQ(d.app_reads(), "");
  d.chrome_sends("{\"a\":\n 1,\r\n\"b\":2}");
  EXPECT_EQ(d.app_reads(), "{\"a\":  1,  \"b\":2}");
  d.chrome_sends("{\"id\":1}{\"id\":2}");
  EXPECT_EQ(d.app_reads(), "{\"id\":1}{\"id\":2}");
  // Ending before or inside a length is Chrome going away.
  d.chrome_writes(std::string("\x05\x00", 2));
  d.chrome_closes();
  EXPECT_TRUE(d.outcome());
}

TEST(ChromeHost, RelaysAFrameOfExactlyTheLimitAndRefusesOneByteMore) {
  {
    ChromeDriver d;
    std::string body(longest_chrome_frame, 'x');
    body.front() = '"', body.back() = '"';
    d.chrome_sends(body);
    auto line = d.app_reads();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->size(), body.size());
  }
  ChromeDriver d;
  d.chrome_writes(le32(67'108'865) + "{}");
  EXPECT_EQ(d.outcome().error(), "a 67108865-byte message is too long");
  d.app_closes();
}

TEST(ChromeHost, EndsWithEarlyEofInsideABody) {
  ChromeDriver d;
  d.chrome_writes(le32(10) + "abc");
  d.chrome_closes();
  EXPECT_EQ(d.outcome().error(), "early eof");
}

TEST(ChromeHost, RelaysLinesAsFramesWithinChromesLimit) {
  ChromeDriver d;
  const std::string exact = "\"" + std::string(longest_chrome_answer - 2, 'a') + "\"";
  d.app_writes("\n  \r\n{\"id\":1}\r\n" + exact + "\n");
  EXPECT_EQ(d.chrome_reads(), "{\"id\":1}");
  EXPECT_EQ(d.chrome_reads()->size(), longest_chrome_answer);
  struct Case {
    std::string line;
    std::string id;
    std::string kb;
  };
  const std::string pad(longest_chrome_answer, ' ');
  const Case cases[] = {
      {"{\"id\":\"abc\",\"result\":\"" + pad.substr(0, longest_chrome_answer - 23) + "\"}", "\"abc\"",
       "1024"},
      {"{\"id\":7,\"result\":\"" + std::string(2'000'000 - 21, 'a') + "\"}", "7", "1953"},
      {std::string(longest_chrome_answer + 1, 'x'), "null", "1024"},
  };
  for (const auto& c : cases) {
    ASSERT_GT(c.line.size(), longest_chrome_answer);
    d.app_writes(c.line + "\n");
    EXPECT_EQ(d.chrome_reads(),
              R"({"jsonrpc":"2.0","id":)" + c.id +
                  R"(,"error":{"code":-32603,"message":"the Plovern app's answer is too large for Chrome: )" +
                  c.kb + R"( KB, of at most 1024 KB"}})");
  }
  // A last line with no line feed is one the application did not finish:
  // never framed, and its bytes are told lost.
  d.app_writes("{\"id\":2}");
  d.app_closes();
  EXPECT_FALSE(d.chrome_reads());
  EXPECT_EQ(d.outcome().error(), "8 bytes of Plovern's answers could not be delivered: Plovern quit first.");
}

TEST(ChromeHost, RefusesALineThatIsNotUtf8) {
  ChromeDriver d;
  d.app_writes("{\"id\":\"\xff\"}\n");
  EXPECT_EQ(d.outcome().error(), "stream did not contain valid UTF-8");
}

TEST(ChromeHost, WritesItsManifest) {
  const Json manifest =
      Json::parse(chrome_host_manifest("/opt/plovern/plovern", "abcdefghijklmnopabcdefghijklmnop"));
  EXPECT_EQ(
      manifest.dump(),
      R"({"name":"net.tamrick.plovern","description":"Plovern","path":"/opt/plovern/plovern","type":"stdio","allowed_origins":["chrome-extension://abcdefghijklmnopabcdefghijklmnop/"]})");
  EXPECT_TRUE(chrome_host_manifest("/a", "b").starts_with("{\n  \"name\""));
  EXPECT_FALSE(chrome_host_manifest("/a", "b").ends_with("\n"));
}

TEST(McpBridge, StartsTheAppOnceAndGivesUpAtTheDeadline) {
  testing::TestFolder folder;
  const auto socket = folder.path() / "s";
  int starts = 0;
  AppStart never{.start = [&]() -> Result<StartedApp> {
                   ++starts;
                   return StartedApp();
                 },
                 .deadline = std::chrono::milliseconds(300),
                 .pause = std::chrono::milliseconds(50)};
  auto failed = connect_or_start_app(socket, never);
  EXPECT_EQ(failed.error(), not_started_sentence);
  EXPECT_EQ(starts, 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_relay(Mode::mcp_bridge,
                      [&]() -> Result<void> {
                        auto app = connect_or_start_app(socket, never);
                        if (!app) return std::unexpected(app.error());
                        return {};
                      }),
            1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "plovern --mcp: Plovern did not start in time. Open the Plovern app, then restart Claude.\n");
  AppStart broken{
      .start = [] { return Result<StartedApp>(std::unexpected("no such file")); }};
  EXPECT_EQ(connect_or_start_app(socket, broken).error(), "no such file");

  // An application that comes up after the start is reached without a second start.
  std::optional<platform::SocketListener> listener;
  starts = 0;
  AppStart late{.start = [&]() -> Result<StartedApp> {
                  ++starts;
                  listener.emplace(platform::SocketListener::open(socket).value());
                  return StartedApp();
                },
                .pause = std::chrono::milliseconds(10)};
  EXPECT_TRUE(connect_or_start_app(socket, late));
  EXPECT_TRUE(connect_or_start_app(socket, late));
  EXPECT_EQ(starts, 1);
}

TEST(McpBridge, CopiesBytesUnchangedUntilEitherSideEnds) {
  testing::RelayStreams s;
  auto done = std::async(std::launch::async, [&] {
    return relay_bytes(s.relay_in.get(), s.relay_out.get(), s.relay_socket.get());
  });
  ASSERT_TRUE(platform::send_all(s.client_in.get(), "{\"id\":1}\n{\"id\""));
  ASSERT_TRUE(platform::send_all(s.client_in.get(), ":2}\n"));
  std::string got;
  ASSERT_TRUE(read_exact(s.app_socket.get(), got, 18));
  EXPECT_EQ(got, "{\"id\":1}\n{\"id\":2}\n");
  ASSERT_TRUE(platform::send_all(s.app_socket.get(), "\r\nanswer\n"));
  ASSERT_TRUE(read_exact(s.client_out.get(), got, 9));
  EXPECT_EQ(got, "\r\nanswer\n");
  s.client_in = Fd();
  EXPECT_TRUE(done.get());
}

// A client, a relay between its standard streams and the application's
// socket, and a stand-in application that answers each line it reads with a
// padded answer naming the line's id, writing as it reads (blocking), as the
// application's session does.
enum class Framing { lines, chrome };

std::string ping(std::size_t id) {
  return fmt::format(R"({{"jsonrpc":"2.0","id":{},"method":"ping"}})", id);
}

class RelayRig {
 public:
  RelayRig(Framing framing, RelayTimes times) : framing_(framing) {
    testing::RelayStreams s;
    client_in_ = std::move(s.client_in), client_out_ = std::move(s.client_out);
    relay_in_ = std::move(s.relay_in), relay_out_ = std::move(s.relay_out);
    relay_app_ = std::move(s.relay_socket), app_ = std::move(s.app_socket);
    result_ = std::async(std::launch::async, [this, times] {
      auto done = framing_ == Framing::chrome
                      ? relay_chrome_frames(relay_in_.get(), relay_out_.get(), relay_app_.get(), times)
                      : relay_bytes(relay_in_.get(), relay_out_.get(), relay_app_.get(), times);
      relay_out_ = Fd();
      relay_app_ = Fd();
      return done;
    });
  }
  ~RelayRig() {
    // The writer first: it may close the client's input itself, and a
    // number closed twice may be another descriptor's by then.
    if (writer_.joinable()) writer_.join();
    client_in_ = Fd();
    client_out_ = Fd();
    if (result_.valid()) result_.wait();
    if (app_thread_.joinable()) app_thread_.join();
    if (app_pid_ > 0) {
      ::kill(app_pid_, SIGKILL);
      ::waitpid(app_pid_, nullptr, 0);
    }
  }
  // The application as a process of its own on the socket: `sh -c script`
  // with `args`. Only it holds its end of the socket then.
  void app_runs(const std::string& script, std::vector<std::string> args) {
    std::vector<std::string> words{"sh", "-c", script, "sh"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, app_.get(), 0);
    posix_spawn_file_actions_adddup2(&actions, app_.get(), 1);
    const int failed = ::posix_spawn(&app_pid_, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) throw std::runtime_error("spawn");
    app_ = Fd();
  }
  // How the application's process ended.
  int app_status() {
    int status = 0;
    ::waitpid(std::exchange(app_pid_, -1), &status, 0);
    return status;
  }
  // Answers each line, each answer padded with `pad` bytes; `close_after`
  // lines answered, it closes the socket.
  void app_answers(std::size_t close_after = SIZE_MAX, std::size_t padding = 200) {
    app_thread_ = std::thread([this, close_after, padding] {
      platform::LineReader lines(app_.get(), std::size_t{1} << 20);
      const std::string pad(padding, 'p');
      for (std::size_t n = 0; n < close_after; ++n) {
        auto line = lines.next();
        if (!line) break;
        const auto at = line->find("\"id\":") + 5;
        const std::string_view id = std::string_view(*line).substr(at, line->find_first_of(",}", at) - at);
        if (!platform::send_all(
                app_.get(),
                fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{{"pad":"{}"}}}})", id, pad) + "\n"))
          break;
      }
      app_ = Fd();
    });
  }
  // Writes answers until the relay stops reading them.
  void app_streams() {
    app_thread_ = std::thread([this] {
      for (std::size_t id = 0;; ++id)
        if (!platform::send_all(app_.get(),
                                fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{{}}}})", id) + "\n"))
          break;
    });
  }
  // Answers the first line with `first` at once and `second` after `pause`,
  // then holds its end open until the relay lets go of its own.
  void app_answers_late(std::string first, std::string second, std::chrono::milliseconds pause) {
    app_thread_ = std::thread([this, first = std::move(first), second = std::move(second), pause] {
      platform::LineReader lines(app_.get(), std::size_t{1} << 20);
      if (lines.next() && platform::send_all(app_.get(), first)) {
        std::this_thread::sleep_for(pause);
        if (platform::send_all(app_.get(), second))
          while (lines.next()) {
          }
      }
      app_ = Fd();
    });
  }
  std::string message(std::string_view json) const {
    return framing_ == Framing::chrome ? le32(static_cast<std::uint32_t>(json.size())) + std::string(json)
                                       : std::string(json) + "\n";
  }
  // The client writes on a thread of its own, each string in one write.
  void client_writes(std::vector<std::string> writes, bool then_close) {
    writer_ = std::thread([this, writes = std::move(writes), then_close] {
      for (const auto& w : writes)
        if (!platform::send_all(client_in_.get(), w)) break;
      if (then_close) client_in_ = Fd();
    });
  }
  void client_closes() {
    if (writer_.joinable()) writer_.join();
    client_in_ = Fd();
  }
  void client_closes_both() {
    client_closes();
    client_out_ = Fd();
  }
  // The next answer's text; none at the end of the relay's output.
  std::optional<std::string> client_reads() {
    if (framing_ == Framing::chrome) {
      std::string header, body;
      if (!read_exact(client_out_.get(), header, 4)) return std::nullopt;
      if (!read_exact(client_out_.get(), body, le32_at(header))) return std::nullopt;
      return body;
    }
    if (!lines_) lines_.emplace(client_out_.get(), std::size_t{1} << 20);
    return lines_->next();
  }
  // Every answer the relay writes until it ends, as a client that reads at
  // 20 kB/s for its first `slow` bytes and then as fast as it can.
  std::vector<std::string> client_reads_all(std::size_t slow) {
    std::string got;
    char buffer[65536];
    for (;;) {
      const std::size_t want = got.size() < slow ? 1'000 : sizeof buffer;
      const ssize_t n = ::read(client_out_.get(), buffer, want);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
      if (got.size() < slow) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::vector<std::string> answers;
    std::string_view rest = got;
    while (!rest.empty()) {
      if (framing_ == Framing::chrome) {
        if (rest.size() < 4) break;
        const std::size_t n = le32_at(rest);
        answers.emplace_back(rest.substr(4, n));
        rest.remove_prefix(std::min(rest.size(), 4 + n));
      } else {
        const auto end = std::min(rest.find('\n'), rest.size());
        answers.emplace_back(rest.substr(0, end));
        rest.remove_prefix(std::min(rest.size(), end + 1));
      }
    }
    return answers;
  }
  Result<void> outcome() { return result_.get(); }

 private:
  Framing framing_;
  Fd client_in_, relay_in_, relay_out_, client_out_, relay_app_, app_;
  std::future<Result<void>> result_;
  std::thread app_thread_, writer_;
  std::optional<platform::LineReader> lines_;
  pid_t app_pid_ = -1;
};

// The application's end inside an answer, as a process killed (or ending)
// while it writes: the whole answers before it still come, the cut one
// never does, as a line or as a frame, and the relay fails with the bytes
// lost. An end right after a whole answer ends the relay well.
TEST(Relays, AnAnswerCutByTheApplicationsEndIsNeverPassedOnAndIsTold) {
  testing::TestFolder folder;
  const std::string whole = R"({"jsonrpc":"2.0","id":1,"result":{}})";
  const std::string long_answer =
      fmt::format(R"({{"jsonrpc":"2.0","id":2,"result":{{"pad":"{}"}}}})", std::string(600'000, 'p'));
  struct Case {
    const char* name;
    std::vector<std::string> answers;  // the whole ones, each sent with its line feed
    std::size_t cut;                   // bytes of the long answer sent after them
    const char* end;                   // how the application ends
  };
  const Case cases[] = {
      {"killed inside a line", {whole}, 2'500, "kill -9 $$"},
      {"killed inside a line longer than every buffer", {whole}, 500'000, "kill -9 $$"},
      {"killed inside the first line", {}, 1, "kill -9 $$"},
      {"ends inside a line", {whole}, 2'500, "exit 0"},
      {"killed after a whole answer", {whole}, 0, "kill -9 $$"},
      {"killed after a whole answer longer than every buffer", {whole, long_answer}, 0, "kill -9 $$"},
      {"ends after a whole answer", {whole}, 0, "exit 0"},
  };
  for (const auto framing : {Framing::lines, Framing::chrome})
    for (const auto& c : cases) {
      SCOPED_TRACE(fmt::format("{}, {}", framing == Framing::chrome ? "chrome" : "lines", c.name));
      const auto sent = folder.path() / "sent";
      {
        std::ofstream out(sent, std::ios::binary | std::ios::trunc);
        for (const auto& answer : c.answers) out << answer << "\n";
        out << long_answer.substr(0, c.cut);
      }
      RelayRig rig(framing, {});
      rig.app_runs(fmt::format("cat \"$1\"; {}", c.end), {sent.string()});
      for (const auto& answer : c.answers) EXPECT_EQ(rig.client_reads(), answer);
      // A line reader takes what is left at the end for a last line: none is.
      EXPECT_FALSE(rig.client_reads());
      const auto outcome = rig.outcome();
      if (c.cut == 0) {
        EXPECT_TRUE(outcome) << outcome.error();
      } else {
        ASSERT_FALSE(outcome);
        EXPECT_EQ(outcome.error(), fmt::format("{} bytes of Plovern's answers could not be delivered: "
                                               "Plovern quit first.",
                                               c.cut));
      }
      const int status = rig.app_status();
      EXPECT_EQ(WIFSIGNALED(status), std::string_view(c.end).starts_with("kill"));
    }
}

TEST(Relays, EveryAnswerOfABurstArrivesOnceWhileTheReaderPauses) {
  constexpr std::size_t count = 10'000;
  for (int round = 0; round < 20; ++round)
    for (const auto framing : {Framing::lines, Framing::chrome})
      for (const bool one_write : {true, false}) {
        SCOPED_TRACE(fmt::format("round {}, {}, {}", round, framing == Framing::chrome ? "chrome" : "lines",
                                 one_write ? "one write" : "a line a write"));
        // All answers are read before the input ends: no wait for more.
        RelayRig rig(framing, {.quiet = std::chrono::milliseconds(10)});
        rig.app_answers();
        std::vector<std::string> writes;
        for (std::size_t id = 0; id < count; ++id) {
          auto m = rig.message(ping(id));
          if (one_write && !writes.empty())
            writes.back() += m;
          else
            writes.push_back(std::move(m));
        }
        rig.client_writes(std::move(writes), false);
        std::vector<int> seen(count);
        for (std::size_t n = 0; n < count; ++n) {
          // The reader stops now and then, so every buffer on the way fills.
          if (n % 2'500 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
          auto answer = rig.client_reads();
          ASSERT_TRUE(answer) << n << " answers";
          ++seen.at(std::stoul(answer->substr(answer->find("\"id\":") + 5)));
        }
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<std::ptrdiff_t>(count));
        rig.client_closes();
        EXPECT_TRUE(rig.outcome());
      }
}

TEST(Relays, AfterTheInputEndsTheAnswersStillComeAndTheClientGoingEndsTheRelay) {
  // As the executable does: a client gone is a failed write, not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto framing : {Framing::lines, Framing::chrome}) {
    SCOPED_TRACE(framing == Framing::chrome ? "chrome" : "lines");
    {
      // The client closes its input right after its question; the answer still reaches it.
      RelayRig rig(framing, {});
      rig.app_answers(2);
      rig.client_writes({rig.message(ping(1)) + rig.message(ping(2))}, true);
      EXPECT_EQ(Json::parse(rig.client_reads().value())["id"], 1);
      EXPECT_EQ(Json::parse(rig.client_reads().value())["id"], 2);
      EXPECT_FALSE(rig.client_reads());
      EXPECT_TRUE(rig.outcome());
    }
    {
      // An application that says nothing more: the relay ends once it has been quiet.
      RelayRig rig(framing, {.quiet = std::chrono::milliseconds(100)});
      rig.client_writes({rig.message(ping(1))}, true);
      EXPECT_FALSE(rig.client_reads());
      EXPECT_TRUE(rig.outcome());
    }
    {
      // A client gone for good, output too, while the application goes on
      // answering: what it was sent and did not take is told.
      RelayRig rig(framing, {});
      rig.app_streams();
      rig.client_closes_both();
      const auto outcome = rig.outcome();
      ASSERT_FALSE(outcome);
      EXPECT_NE(outcome.error().find(
                    "bytes of Plovern's answers could not be delivered: the client's streams ended first."),
                std::string::npos)
          << outcome.error();
    }
  }
}

TEST(Relays, PastTheLingerWhatWasTakenIsDeliveredWholeAndAClientThatTakesNoneFails) {
  std::signal(SIGPIPE, SIG_IGN);
  for (const auto framing : {Framing::lines, Framing::chrome}) {
    for (const bool reads : {true, false}) {
      SCOPED_TRACE(fmt::format("{}, {}", framing == Framing::chrome ? "chrome" : "lines",
                               reads ? "read late" : "never read"));
      // Quiet for long enough that a loaded machine's answer still comes.
      RelayRig rig(framing, {.quiet = std::chrono::milliseconds(5'000),
                             .linger = std::chrono::milliseconds(100),
                             .stall = std::chrono::milliseconds(reads ? 60'000 : 300)});
      // An answer far larger than every buffer on the way, its line begun
      // before the client's input ends and finished well after the linger.
      rig.app_answers(1, 900'000);
      rig.client_writes({rig.message(ping(1))}, true);
      if (!reads) {
        const auto outcome = rig.outcome();
        ASSERT_FALSE(outcome);
        EXPECT_NE(
            outcome.error().find("bytes of Plovern's answers could not be delivered: the client took none "
                                 "of its answers for 300 ms."),
            std::string::npos)
            << outcome.error();
        continue;
      }
      // The linger is a time: only its passing shows what it does.
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      const auto answer = rig.client_reads();
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->size(),
                900'000 + std::string_view(R"({"jsonrpc":"2.0","id":1,"result":{"pad":""}})").size());
      EXPECT_FALSE(rig.client_reads());
      EXPECT_TRUE(rig.outcome());
    }
  }
}

TEST(Relays, PastTheLingerAnAnswerSentWhileTheBufferWasFullIsStillDelivered) {
  // The first answer fills the relay's buffer, ending its line on a read's
  // end; the second comes while the buffer is full and the client, slow,
  // takes so little that the linger passes before there is room for it.
  const auto answer = [](int id, std::size_t bytes) {
    const std::string bare = fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{{"pad":""}}}})", id);
    return fmt::format(R"({{"jsonrpc":"2.0","id":{},"result":{{"pad":"{}"}}}})", id,
                       std::string(bytes - bare.size(), 'p'));
  };
  const std::string second = answer(2, 100);
  struct Run {
    Framing framing;
    std::size_t size;
    std::future<std::pair<std::vector<std::string>, Result<void>>> done;
  };
  std::vector<Run> runs;
  // Each client is slow on purpose: the cases run side by side.
  for (const auto framing : {Framing::lines, Framing::chrome})
    for (std::size_t size = 300'045; size <= 370'045; size += 10'000)
      runs.push_back({framing, size, std::async(std::launch::async, [=] {
                        RelayRig rig(framing, {.linger = std::chrono::milliseconds(200)});
                        rig.app_answers_late(answer(1, size) + "\n", second + "\n",
                                             std::chrono::milliseconds(100));
                        rig.client_writes({rig.message(ping(1))}, true);
                        auto answers = rig.client_reads_all(20'000);
                        return std::make_pair(std::move(answers), rig.outcome());
                      })});
  for (auto& run : runs) {
    SCOPED_TRACE(fmt::format("{}, {} bytes", run.framing == Framing::chrome ? "chrome" : "lines", run.size));
    const auto [answers, outcome] = run.done.get();
    EXPECT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(answers.size(), 2u);
    if (answers.size() < 2) continue;
    EXPECT_EQ(answers[0].size(), run.size);
    EXPECT_EQ(Json::parse(answers[0])["id"], 1);
    EXPECT_EQ(answers[1], second);
  }
}

TEST(Relays, AStartedAppThatEndsFirstIsToldAtOnceWithItsReason) {
  testing::TestFolder folder;
  struct Case {
    std::string script;
    std::string told;
  };
  const Case cases[] = {
      {"echo starting >&2\necho \"could not open the database, started with $1\" >&2\nexit 3",
       "Plovern ended before it answered (exit status 3): could not open the database, started with "
       "--hidden"},
      {"printf 'no line end' >&2\nexit 101",
       "Plovern ended before it answered (exit status 101): no line end"},
      {"echo 'a reason' >&2\necho >&2\nexit 2", "Plovern ended before it answered (exit status 2): a reason"},
      {"exit 3", "Plovern ended before it answered (exit status 3)."},
      {"kill -9 $$", "Plovern ended before it answered (killed by signal 9)."},
      // Handing the start over to a copy already running is no failure: the wait goes on.
      {"exit 0", std::string(not_started_sentence)},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    const auto exe = folder.path() / fmt::format("app{}", n++);
    std::ofstream(exe) << "#!/bin/sh\n" << c.script << "\n";
    std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
    const bool waits = c.told == not_started_sentence;
    const AppStart start{.start = [&] { return start_app_hidden(exe); },
                         .deadline = waits ? std::chrono::milliseconds(500) : std::chrono::seconds(20),
                         .pause = std::chrono::milliseconds(waits ? 20 : 250)};
    const auto began = std::chrono::steady_clock::now();
    EXPECT_EQ(connect_or_start_app(folder.path() / "s", start).error(), c.told);
    // Told long before the 20 seconds' deadline, even on a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  }
  EXPECT_EQ(start_app_hidden(folder.path() / "none").error(), "No such file or directory (os error 2)");
}

TEST(LocalSocket, OneListenerPerPathReplacingAStaleSocket) {
  testing::TestFolder folder;
  const auto path = folder.path() / platform::mcp_socket_name("mira");
  EXPECT_EQ(path.filename(), "net.tamrick.plovern.mcp.mira");
  {
    // A socket left behind by a process that ended.
    Fd stale(::socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  auto first = platform::SocketListener::open(path);
  ASSERT_TRUE(first) << first.error();
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto second = platform::SocketListener::open(path);
  ASSERT_FALSE(second);
  EXPECT_NE(second.error().find("another Plovern serves MCP"), std::string::npos);
  ASSERT_EQ(::stat(path.c_str(), &info), 0);  // the second left the first's socket alone

  auto client = platform::connect_socket(path);
  ASSERT_TRUE(client);
  std::stop_source stop;
  auto accepted = first->accept(stop.get_token());
  ASSERT_TRUE(accepted && *accepted);
  ASSERT_TRUE(platform::send_all((*accepted)->get(), "hi\n"));
  platform::LineReader lines(client->get(), 100);
  EXPECT_EQ(lines.next(), "hi");
  stop.request_stop();
  auto none = first->accept(stop.get_token());
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

// A peer of another user is closed unserved, and the listener goes on to the
// next. The socket's mode is opened up here so that only the peer check can
// refuse: a change of user needs root, so elsewhere the test is skipped.
// Lets other users pass through (not list) the folders of our own above
// `path`, such as a test's private home and temporary folder, for as long as
// it lives; their modes are given back after.
class PassableParents {
 public:
  explicit PassableParents(const std::filesystem::path& path) {
    for (auto at = path.parent_path(); !at.empty() && at != at.root_path(); at = at.parent_path()) {
      struct stat st {};
      if (::stat(at.c_str(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & S_IXOTH)) continue;
      if (::chmod(at.c_str(), (st.st_mode & 07777) | S_IXGRP | S_IXOTH) == 0)
        changed_.emplace_back(at, st.st_mode & 07777);
    }
  }
  ~PassableParents() {
    for (const auto& [at, mode] : changed_) ::chmod(at.c_str(), mode);
  }
  PassableParents(const PassableParents&) = delete;
  PassableParents& operator=(const PassableParents&) = delete;

 private:
  std::vector<std::pair<std::filesystem::path, mode_t>> changed_;
};

TEST(LocalSocket, APeerOfAnotherUserIsClosedUnserved) {
  if (::geteuid() != 0) GTEST_SKIP() << "connecting as another user needs root, to change the child's user";
  testing::TestFolder folder;
  const PassableParents passable(folder.path());
  const auto path = folder.path() / platform::mcp_socket_name("mira");
  auto listener = platform::SocketListener::open(path);
  ASSERT_TRUE(listener) << listener.error();
  ASSERT_EQ(::chmod(folder.path().c_str(), 0711), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0666), 0);

  // The child tells through the pipe that it is connected, then waits for
  // the server's answer: none, the connection closed. Its exit code says
  // what it saw: 0 closed unserved, 1 served, 2 could not connect, 3 could
  // not change user.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(ready[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    const char connected = 'c';
    if (::write(ready[1], &connected, 1) != 1) ::_exit(2);
    char byte = 0;
    ::_exit(::read(fd, &byte, 1) == 0 ? 0 : 1);
  }
  ::close(ready[1]);
  char connected = 0;
  const bool reached = ::read(ready[0], &connected, 1) == 1;
  ::close(ready[0]);
  if (!reached) {
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2) GTEST_SKIP() << "the other user cannot reach " << path;
    FAIL() << "the child ended with status " << status;
  }

  // The other user's connection is queued first; the accept passes over it
  // to this process's own.
  auto own = platform::connect_socket(path);
  ASSERT_TRUE(own) << own.error();
  std::stop_source stop;
  auto accepted = listener->accept(stop.get_token());
  ASSERT_TRUE(accepted && *accepted);
  ASSERT_TRUE(platform::send_all((*accepted)->get(), "mine\n"));
  // Had the other user been served, the line went to the child, which ends
  // with 1; only once it is known to be ours is it read back.
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "0 closed unserved, 1 served, 2 no connection, 3 no change of user";
  platform::LineReader lines(own->get(), 100);
  EXPECT_EQ(lines.next(), "mine");
}

TEST(LocalSocket, ReadsLinesStrictly) {
  int ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  Fd a(ends[0]), b(ends[1]);
  ASSERT_TRUE(platform::send_all(a.get(), "one\r\ntwo\n\n\rthree"));
  a = Fd();
  platform::LineReader lines(b.get(), 8);
  EXPECT_EQ(lines.next(), "one");
  EXPECT_EQ(lines.next(), "two");
  EXPECT_EQ(lines.next(), "");
  EXPECT_EQ(lines.next(), "\rthree");
  EXPECT_FALSE(lines.next());
  EXPECT_TRUE(lines.failure().empty());
  int more[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, more), 0);
  Fd c(more[0]), e(more[1]);
  ASSERT_TRUE(platform::send_all(c.get(), "0123456789abc"));
  platform::LineReader capped(e.get(), 8);
  EXPECT_FALSE(capped.next());
  EXPECT_FALSE(capped.failure().empty());
}

}  // namespace
}  // namespace plovern_lib::mcp
