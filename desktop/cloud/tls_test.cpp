// The client over TLS: verification is on, and both the request road and the
// feed's connect-only connection speak TLS to a server it trusts.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "desktop/cloud/changes.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/feed_socket.h"
#include "testing/cloud_server.h"
#include "testing/log_lines.h"
#include "testing/tls_files.h"
#include "testing/websocket_server.h"

namespace plovern_lib::cloud {
namespace {

using plovern_testing::Reply;
using namespace std::chrono_literals;

class TlsTest : public ::testing::Test {
 protected:
  // Declared before the server, which is built from these files, so they also outlive it.
  plovern_testing::TlsFiles tls;
  plovern_testing::CloudServer server{8, tls};
};

TEST_F(TlsTest, AnUntrustedCertificateIsRefused) {
  server.on("GET", "/v1/me", Reply::json(200, "{}"));
  // Default settings name no ca_file; the trusted case below differs by setting it to the server's
  // own certificate.
  CloudConnection conn(server.url());
  CloudRequest request{std::nullopt, std::chrono::seconds(5), Method::get, "/v1/me", std::nullopt};
  auto got = send_cloud_request(conn, request);
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().kind, CloudErrorKind::unreachable);
  // The failure's text must not carry the server's address.
  EXPECT_EQ(got.error().text.find("127.0.0.1"), std::string::npos) << got.error().text;
  // No request recorded means the refusal came during the TLS handshake, before any HTTP was sent.
  EXPECT_EQ(server.requests().size(), 0u);

  // The feed opens its connection by another road than send_cloud_request, so its verification is
  // tried separately.
  auto feed = open_feed_socket(server.url(), "/v1/orgs/o/changes", "tls-token", std::chrono::seconds(5),
                               std::chrono::seconds(5), HttpSettings{}, {});
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error().kind, CloudErrorKind::unreachable);
}

TEST_F(TlsTest, ATrustedServerIsReached) {
  server.on("GET", "/v1/me", Reply::json(200, R"({"ok":true})"));
  HttpSettings settings;
  // The server's certificate serves as its own authority here, so verification stays on and still
  // passes.
  settings.ca_file = tls.certificate;
  CloudConnection conn(server.url(), {}, settings);
  CloudRequest request{std::nullopt, std::chrono::seconds(5), Method::get, "/v1/me",
                       std::string("tls-token")};
  auto got = send_cloud_request(conn, request);
  ASSERT_TRUE(got) << got.error().text;
  EXPECT_EQ(got->body, R"({"ok":true})");

  // The stand-in answers the upgrade with a refusal: read over TLS and mapped.
  server.on("GET", "/v1/orgs/o/changes", Reply::refusal(403, "Not for you."));
  auto feed = open_feed_socket(server.url(), "/v1/orgs/o/changes", "tls-token", std::chrono::seconds(5),
                               std::chrono::seconds(5), settings, {});
  ASSERT_FALSE(feed);
  EXPECT_EQ(feed.error(), CloudError::refused("Not for you."));
  // The last request recorded is the feed's, which shows that the 403 answered a real upgrade and
  // not the plain GET before it.
  EXPECT_EQ(server.requests().back().header("Upgrade"), "websocket");
}

TEST_F(TlsTest, TheFeedOverTls) {
  std::optional<plovern_testing::WsFrame> first;
  std::atomic<bool> got_first = false;
  plovern_testing::WebSocketServer ws(
      [&](plovern_testing::WsPeer& peer) {
        if (!peer.read_request()) return;
        // A text frame written out by hand: 0x81 is a final frame of opcode 1, 0x0d an unmasked
        // length of 13, the size of "changed:ideas".
        peer.accept(std::string("\x81\x0d", 2) + "changed:ideas");
        first = peer.receive();
        // Set after `first` is written, so the test thread, which reads `first` only once it has
        // seen true here, sees the whole frame.
        got_first = true;
        peer.send_text("changed:runs");
        // Holds the connection open, since returning at once would end this handler right behind
        // the second message.
        peer.idle(3s);
      },
      tls);
  plovern_testing::LogLines log;
  HttpSettings settings;
  settings.ca_file = tls.certificate;
  auto conn = std::make_shared<CloudConnection>(ws.url(), log.hook(), settings);
  auto store = std::make_unique<MemorySessionStore>();
  store->keep(Saved{"t", "o"});
  auto client = std::make_shared<CloudClient>(conn, "d", std::move(store));
  auto hub = std::make_shared<LiveHub>([](const LiveEvent&) {});
  // Guards `heard`, which the feed's callback fills while the test polls it.
  std::mutex m;
  std::vector<std::vector<Topic>> heard;
  FeedTimings timings;
  timings.first_delay = 20ms;
  auto feed = spawn_changes_feed(
      [&](const std::vector<Topic>& t) {
        std::lock_guard lock(m);
        heard.push_back(t);
      },
      client, hub, timings);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(m);
      // Three calls are awaited: one that comes before the named changes, then ideas, then runs.
      // Running out of time only ends the loop; the size check below is what fails.
      if (heard.size() >= 3) break;
    }
    std::this_thread::sleep_for(5ms);
  }
  // The callback holds references to this test's locals, so the feed is stopped and joined before
  // they are checked and destroyed.
  feed.request_stop();
  feed.join();
  ASSERT_TRUE(got_first) << log.text() << " connections " << ws.connections();
  EXPECT_EQ(first->payload, "ping");
  std::lock_guard lock(m);
  ASSERT_GE(heard.size(), 3u);
  EXPECT_EQ(heard[1], std::vector<Topic>{Topic::ideas});
  EXPECT_EQ(heard[2], std::vector<Topic>{Topic::runs});
  // A single connect line shows that both changes came without a reconnect between them.
  EXPECT_EQ(log.of("changes-connected").size(), 1u);
}

}  // namespace
}  // namespace plovern_lib::cloud
