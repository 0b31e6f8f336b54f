#include "desktop/mcp/relay_hand_over.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "desktop/mcp/relay_test_support.h"
#include "desktop/platform/local_socket.h"
#include "testing/test_folder.h"

namespace plovern_lib::mcp {
namespace {

// The relay's offer as the application reads it, with the descriptors sent
// along; what came before the socket ended when it ended first.
std::string read_offer(int socket, std::vector<platform::Fd>& fds) {
  std::string offer;
  while (offer.find('\n') == std::string::npos) {
    char buffer[4096];
    const ssize_t n = receive_with_fds(socket, buffer, sizeof buffer, fds);
    if (n <= 0) break;
    offer.append(buffer, static_cast<std::size_t>(n));
  }
  return offer;
}

// An application on a real socket that accepts the relay, reads its offer
// and then does what the case says, holding the connection until the test
// lets it go.
struct FakeApp {
  enum class Then { hold, close, half_line };

  FakeApp(const std::filesystem::path& path, Then then) : listener(open(path)) {
    server = std::thread([this, then] { serve(then); });
  }
  ~FakeApp() {
    stop.request_stop();
    release.set_value();
    server.join();
  }
  static platform::SocketListener open(const std::filesystem::path& path) {
    auto opened = platform::SocketListener::open(path);
    if (!opened) throw std::runtime_error(opened.error());
    return std::move(*opened);
  }
  void serve(Then then) {
    auto client = listener.accept(stop.get_token());
    if (!client || !*client) return;
    std::vector<platform::Fd> fds;
    offered.set_value(read_offer((*client)->get(), fds));
    if (then == Then::close) return;
    if (then == Then::half_line) platform::send_all((*client)->get(), R"({"jsonrpc":"2.0","id")");
    release_seen.wait();
  }

  platform::SocketListener listener;
  std::stop_source stop;
  std::promise<std::string> offered;
  std::promise<void> release;
  std::shared_future<void> release_seen = release.get_future().share();
  std::thread server;
};

TEST(RelayHandOver, AnApplicationThatTakesTheConnectionButNeverAnswersIsNotWaitedForForEver) {
  struct Case {
    const char* name;
    FakeApp::Then then;
    bool fails;  // with the sentence, else the relay ends well
  };
  const Case cases[] = {
      {"accepts and says nothing", FakeApp::Then::hold, true},
      {"sends part of a line, then nothing", FakeApp::Then::half_line, true},
      {"closes without an answer", FakeApp::Then::close, false},
  };
  constexpr std::chrono::milliseconds limit{300};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plovern_lib::testing::TestFolder folder;
    const auto path = folder.path() / "net.tamrick.plovern.mcp.test";
    // Outlives the application, which lets a relay that waits on go when it ends.
    std::future<Result<void>> relayed;
    FakeApp app(path, c.then);
    auto socket = platform::connect_socket(path);
    ASSERT_TRUE(socket) << socket.error();
    int in[2], out[2];
    ASSERT_EQ(::pipe2(in, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    platform::Fd client_in(in[1]), relay_in(in[0]), relay_out(out[1]), client_out(out[0]);

    relayed = std::async(std::launch::async,
                         [&] { return relay_mcp(relay_in.get(), relay_out.get(), socket->get(), limit); });
    EXPECT_EQ(app.offered.get_future().get(), fmt::format("{}\n", hand_over_request));
    // Far past the limit: a relay still waiting then waits for ever.
    ASSERT_EQ(relayed.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    auto done = relayed.get();
    if (c.fails) {
      ASSERT_FALSE(done);
      EXPECT_EQ(done.error(), not_taken_sentence(limit));
    } else {
      EXPECT_TRUE(done) << done.error();
    }
  }
}

// An application that takes the relay's streams, writes `written` on the
// client's output and counts `unsent` bytes as not yet written; then it
// sends its end line, or ends at once (killed) with none.
TEST(RelayHandOver, AnApplicationThatEndsWithoutItsEndLineIsJudgedByWhatItCounted) {
  struct Case {
    const char* name;
    bool counts;  // an application that keeps the count
    std::size_t unsent;
    std::optional<Result<void>> end_line;
    Result<void> relay;
  };
  const std::string lost = "2500 bytes of Plovern's answers could not be delivered: Plovern quit first.";
  const Case cases[] = {
      {"killed inside an answer", true, 2'500, std::nullopt, std::unexpected(lost)},
      {"killed with every answer written", true, 0, std::nullopt, {}},
      {"killed, keeping no count", false, 0, std::nullopt, {}},
      {"ends with its end line, telling the loss", true, 2'500, Result<void>(std::unexpected(lost)),
       std::unexpected(lost)},
      {"ends well with its end line", true, 0, Result<void>(), {}},
  };
  const std::string written = R"({"jsonrpc":"2.0","id":1,"result":{}})"
                              "\n" R"({"jsonrpc":"2.0","id":2,"res)";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RelayStreams s;
    std::thread application([&c, &written, theirs = std::move(s.app_socket)] {
      std::vector<platform::Fd> streams;
      if (read_offer(theirs.get(), streams).find('\n') == std::string::npos) return;
      ASSERT_EQ(streams.size(), 2u);
      auto count = UnsentCount::make();
      ASSERT_TRUE(count) << count.error();
      std::vector<int> sent_along;
      if (c.counts) sent_along.push_back(count->fd.get());
      ASSERT_TRUE(send_with_fds(theirs.get(), hand_over_taken, sent_along));
      ASSERT_TRUE(platform::send_all(streams[1].get(), written));
      count->count.set(c.unsent);
      if (c.end_line) {
        ASSERT_TRUE(platform::send_all(theirs.get(), session_end_line(*c.end_line) + "\n"));
      }
    });
    auto relayed = std::async(std::launch::async, [&] {
      auto done = relay_mcp(s.relay_in.get(), s.relay_out.get(), s.relay_socket.get());
      // The relay's process ends, and with it its hold on the client's streams.
      s.relay_in = platform::Fd();
      s.relay_out = platform::Fd();
      return done;
    });
    application.join();
    EXPECT_EQ(relayed.get(), c.relay);
    // The relay itself wrote nothing: no line end was added to what was cut.
    std::string got(written.size() + 1, '\0');
    ssize_t n = 0;
    std::size_t at = 0;
    while ((n = ::read(s.client_out.get(), got.data() + at, got.size() - at)) > 0)
      at += static_cast<std::size_t>(n);
    got.resize(at);
    EXPECT_EQ(got, written);
  }
}

// An application that refuses the descriptors themselves (a connection into
// it among them) ends the relay with its sentence; one that predates the
// hand-over answers an error too, and is relayed to as before.
TEST(RelayHandOver, ARefusalOfTheDescriptorsEndsTheRelayWithItsSentence) {
  struct Case {
    const char* name;
    std::string answer;
    Result<void> relay;
  };
  const Case cases[] = {
      {"refused",
       R"({"jsonrpc":"2.0","id":"plovern-hand-over","error":{"code":-32600,"message":"Not served.",)"
       R"("data":{"refused":true}}})",
       std::unexpected("Not served.")},
      {"an application that knows no hand-over",
       R"({"jsonrpc":"2.0","id":"plovern-hand-over","error":{"code":-32601,"message":"plovern/handOver"}})",
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::RelayStreams s;
    std::thread application([&c, theirs = std::move(s.app_socket)] {
      std::vector<platform::Fd> streams;
      if (read_offer(theirs.get(), streams).find('\n') == std::string::npos) return;
      // Closed with the answer, as the application closes a refused connection.
      EXPECT_TRUE(platform::send_all(theirs.get(), c.answer + "\n"));
    });
    s.client_in = platform::Fd();
    EXPECT_EQ(relay_mcp(s.relay_in.get(), s.relay_out.get(), s.relay_socket.get()), c.relay);
    application.join();
  }
}

TEST(RelayHandOver, TheSentenceSaysHowLongItWaited) {
  EXPECT_EQ(not_taken_sentence(hand_over_limit),
            "The running Plovern did not take the connection within 10 seconds. Quit Plovern and open it "
            "again, then restart Claude.");
  EXPECT_NE(not_taken_sentence(std::chrono::milliseconds(300)).find("within 0.3 seconds"), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib::mcp
