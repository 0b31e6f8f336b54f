#include "desktop/mcp/relay_hand_over.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <future>
#include <stop_token>
#include <thread>

#include "desktop/platform/local_socket.h"
#include "testing/test_folder.h"

namespace plovern_lib::mcp {
namespace {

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
    std::string offer;
    std::vector<platform::Fd> fds;
    while (offer.find('\n') == std::string::npos) {
      char buffer[4096];
      const ssize_t n = receive_with_fds((*client)->get(), buffer, sizeof buffer, fds);
      if (n <= 0) break;
      offer.append(buffer, static_cast<std::size_t>(n));
    }
    offered.set_value(offer);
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
    EXPECT_EQ(app.offered.get_future().get(), std::string(hand_over_request) + "\n");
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

TEST(RelayHandOver, TheSentenceSaysHowLongItWaited) {
  EXPECT_EQ(not_taken_sentence(hand_over_limit),
            "The running Plovern did not take the connection within 10 seconds. Quit Plovern and open it "
            "again, then restart Claude.");
  EXPECT_NE(not_taken_sentence(std::chrono::milliseconds(300)).find("within 0.3 seconds"), std::string::npos);
}

}  // namespace
}  // namespace plovern_lib::mcp
