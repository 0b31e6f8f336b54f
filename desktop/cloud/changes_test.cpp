/*
 * Runs the change feed against a scripted local WebSocket server, and the hub's queue and presence
 * list on their own. FeedTest builds a session, a client and a hub, then lets the feed's thread
 * connect to a server whose script plays the other side. What the feed reports lands in two
 * vectors under one mutex and in a log, and the test thread polls these until the expected state
 * appears. Scripts that must act differently on a reconnection choose by the connection count. The
 * back-off tests swap the waits for a recorder, so they don't sit out the delays.
 */
#include "desktop/cloud/changes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <mutex>
#include <optional>
#include <thread>

#include "desktop/cloud/account.h"
#include "testing/cloud_server.h"
#include "testing/log_lines.h"
#include "testing/websocket_server.h"

namespace plovern_lib::cloud {
namespace {

using namespace std::chrono_literals;
using plovern_core::json::Json;
using plovern_testing::WsFrame;
using plovern_testing::WsPeer;

// Polls `pred` on the test's thread while the feed and the server's threads keep working, so
// `pred` has to read anything they share under its lock.
template <class F>
bool eventually(F pred, std::chrono::milliseconds limit = 5s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (pred()) return true;
    std::this_thread::sleep_for(5ms);
  }
  // One last look: the state may have changed during the final sleep, or this thread may have been
  // held up past the deadline.
  return pred();
}

// Builds an unmasked frame as raw bytes, for scripts that control how frames are split or joined.
// The length goes into a single byte, so a payload must not exceed 125 bytes: 126 and 127 announce
// longer length fields, and higher values would set the mask bit. For example, frame(1,
// "changed:ideas") starts with 0x81 0x0D, a final text frame of 13 bytes.
std::string frame(std::uint8_t opcode, std::string_view payload, bool fin = true) {
  std::string out;
  out.push_back(static_cast<char>((fin ? 0x80 : 0) | opcode));
  out.push_back(static_cast<char>(payload.size()));
  out.append(payload);
  return out;
}

// A frame a script keeps for the test: scripts run on the stand-in's
// threads.
class KeptFrame {
 public:
  // An empty optional is stored as it is, so a script whose receive brought nothing leaves get()
  // without a value and the waiting test sees no frame.
  void keep(std::optional<WsFrame> frame) {
    std::lock_guard lock(mutex_);
    frame_ = std::move(frame);
  }
  // Returns a copy, so the caller can inspect the frame after the lock is released.
  std::optional<WsFrame> get() const {
    std::lock_guard lock(mutex_);
    return frame_;
  }

 private:
  mutable std::mutex mutex_;  // guards frame_
  std::optional<WsFrame> frame_;
};

// Short intervals that keep their order: keep_alive is well below silent_after, so more than one
// ping falls due before a connection counts as silent, and the delay can double twice (20, 40, 80
// ms) before it meets its ceiling. Scripts that idle for 2 s outlast the 300 ms upgrade limit.
FeedTimings fast() {
  FeedTimings t;
  t.first_delay = 20ms;
  t.max_delay = 80ms;
  t.session_wait = 20ms;
  t.keep_alive = 100ms;
  t.silent_after = 250ms;
  t.session_check = 50ms;
  t.connect_limit = 2s;
  t.upgrade_limit = 300ms;
  return t;
}

class FeedTest : public ::testing::Test {
 protected:
  // Everything the feed uses has to exist before the last statement, because the thread may
  // connect and call back at once. The session is put in the store before the client is built, so
  // the feed has a token and an org from the start.
  void start(const std::string& base, FeedTimings timings = fast(), Pause pause = {}) {
    conn = std::make_shared<CloudConnection>(base, log.hook());
    auto s = std::make_unique<MemorySessionStore>();
    s->keep(Saved{"tok-SECRET", "org 1"});
    // Taken before the move below, which hands the store to the client; the pointer is good for as
    // long as the client holds the store.
    store = s.get();
    client = std::make_shared<CloudClient>(conn, "desk", std::move(s));
    hub = std::make_shared<LiveHub>(
        [this](const LiveEvent& e) {
          std::lock_guard lock(mutex);
          events.push_back(e);
        },
        log.hook());
    feed = spawn_changes_feed(
        [this](const std::vector<Topic>& topics) {
          std::lock_guard lock(mutex);
          changes.push_back(topics);
        },
        client, hub, timings, std::move(pause));
  }
  // Joins the feed while the members its callbacks reach through `this` are still alive. The
  // test's own server is a local and already gone by now. The back-off tests have joined the
  // thread themselves, hence the joinable() check.
  void TearDown() override {
    feed.request_stop();
    if (feed.joinable()) feed.join();
  }
  std::vector<std::vector<Topic>> heard() {
    std::lock_guard lock(mutex);
    return changes;
  }
  std::vector<LiveEvent> seen() {
    std::lock_guard lock(mutex);
    return events;
  }
  // The reasons logged for ended connections, in log order, so ended()[0] belongs to the first
  // connection that ended.
  std::vector<std::string> ended() {
    std::vector<std::string> out;
    for (const auto& l : log.of("changes-ended")) out.push_back(l.message);
    return out;
  }

  plovern_testing::LogLines log;
  // Guards changes and events, which the feed's callbacks fill; tests read them through heard()
  // and seen().
  std::mutex mutex;
  std::vector<std::vector<Topic>> changes;
  std::vector<LiveEvent> events;
  std::shared_ptr<CloudConnection> conn;
  MemorySessionStore* store = nullptr;
  std::shared_ptr<CloudClient> client;
  std::shared_ptr<LiveHub> hub;
  // Declared last and so destroyed first: even without TearDown, the jthread would stop and join
  // before the members its callbacks use.
  std::jthread feed;
};

TEST_F(FeedTest, TheUpgradeRequestAndTheStartOfAConnection) {
  KeptFrame kept;
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    kept.keep(peer.receive());
    peer.idle(2s);
  });
  start(ws.url());
  // A second request means the first connection was given up, so the wait ends early and the
  // assertion on the kept frame fails without sitting out the limit.
  ASSERT_TRUE(eventually([&] { return kept.get().has_value() || ws.requests().size() > 1; }));
  const auto first = kept.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->opcode, 1);
  EXPECT_TRUE(first->masked);
  EXPECT_EQ(first->payload, "ping");

  const auto req = ws.requests().at(0);
  EXPECT_EQ(req.request_line, "GET /v1/orgs/org%201/changes HTTP/1.1");
  std::vector<std::string> names;
  for (const auto& [k, v] : req.headers) names.push_back(k);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "Authorization", "Connection", "Upgrade",
                                             "Sec-WebSocket-Version", "Sec-WebSocket-Key"}));
  EXPECT_EQ(req.header("Host"), ws.url().substr(7));
  EXPECT_EQ(req.header("Authorization"), "Bearer tok-SECRET");
  EXPECT_EQ(req.header("Connection"), "Upgrade");
  EXPECT_EQ(req.header("Upgrade"), "websocket");
  EXPECT_EQ(req.header("Sec-WebSocket-Version"), "13");
  const std::string key = *req.header("Sec-WebSocket-Key");
  ASSERT_EQ(key.size(), 24u);
  unsigned char raw[18];
  // EVP_DecodeBlock counts padding as data: 24 characters give 24 / 4 * 3 = 18 bytes, of which the
  // key is the first 16 and the other two come from the "==".
  ASSERT_EQ(EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char*>(key.data()), 24), 18);
  // These two checks match the version and variant bits of a random (version 4) UUID, the form the
  // 16 key bytes take.
  EXPECT_EQ(raw[6] & 0xF0, 0x40);
  EXPECT_EQ(raw[8] & 0xC0, 0x80);

  // Only the events are waited for. The checks on the log and on heard() below rely on the feed
  // having logged the connection and reported `everything` before its second event.
  ASSERT_TRUE(eventually([&] { return seen().size() >= 2; }));
  const auto connected = log.of("changes-connected");
  ASSERT_EQ(connected.size(), 1u);
  EXPECT_EQ(connected[0].message, "Listening to the org's changes");
  EXPECT_EQ(connected[0].context, Json::object());
  EXPECT_EQ(heard().at(0), std::vector<Topic>{Topic::everything});
  const auto ev = seen();
  EXPECT_EQ(std::get<live_event::Presences>(ev[0]).list.size(), 0u);
  EXPECT_TRUE(std::holds_alternative<live_event::Reset>(ev[1]));
  EXPECT_EQ(log.text().find("tok-SECRET"), std::string::npos);
}

TEST_F(FeedTest, FramesAndTheirMeaning) {
  KeptFrame kept;
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    // Frames right behind the 101 are kept.
    peer.accept(frame(1, "changed:ideas"));
    for (const char* text : {"changed", "changed:leads,tags", "changed:leads,,tags", "changed:", "Changed",
                             "changed ", "changedleads", "hello"})
      peer.send_text(text);
    // A binary frame and an unasked pong: neither may produce a topic list or end the connection.
    peer.send_frame(2, "bin");
    peer.send_frame(10, "");
    // One text message in two fragments, "chang" and "ed:runs", with a ping between them. The feed
    // has to answer the ping without losing the half-read message, which then yields `runs`.
    peer.send_raw(frame(1, "chang", false) + frame(9, "p") + frame(0, "ed:runs"));
    // The feed's own text pings arrive here too, so frames are skipped until the pong (opcode 10)
    // turns up.
    while (auto f = peer.receive(2s)) {
      if (f->opcode == 10) {
        kept.keep(f);
        break;
      }
    }
    peer.idle(2s);
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return heard().size() >= 7; }));
  using T = Topic;
  // The first entry comes from the connection opening, the second from the frame sent with the
  // 101. An empty name between commas stands for `everything` in its place, so "leads,,tags" gives
  // three topics. "Changed", "changed ", "changedleads" and "hello" add nothing.
  const std::vector<std::vector<Topic>> expected = {
      {T::everything}, {T::ideas}, {T::everything}, {T::leads, T::tags}, {T::leads, T::everything, T::tags},
      {T::everything}, {T::runs}};
  EXPECT_EQ(heard(), expected);
  ASSERT_TRUE(eventually([&] { return kept.get().has_value(); }));
  const auto pong = kept.get();
  EXPECT_EQ(pong->payload, "p");
  EXPECT_TRUE(pong->masked);
  // The opening `everything` has no line here, so the log runs one behind heard(): changed[1] is
  // the bare "changed", which is heard()[2].
  const auto changed = log.of("changed");
  ASSERT_GE(changed.size(), 4u);
  EXPECT_EQ(changed[1].message, "everything");
  EXPECT_EQ(changed[1].context, (Json{{"topics", {"everything"}}}));
  EXPECT_EQ(changed[2].message, "leads, tags");
  EXPECT_EQ(changed[2].context, (Json{{"topics", {"leads", "tags"}}}));
}

TEST_F(FeedTest, LiveMessagesAndPresences) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    peer.send_text(
        R"(live:{"type":"presence","members":[{"member":"m1","email":"a@b","item":{"kind":"idea","id":"i1"}}]})");
    // The extra `at` member makes the feed pass this message over, so the list of one from the
    // message before stays in the hub.
    peer.send_text(R"(live:{"type":"presence","members":[],"at":1})");
    // The members come in a different order from the one write_told uses; the check below expects
    // type, item, data, seq.
    peer.send_text(R"(live:{"seq":4,"data":"d","item":{"kind":"lead","id":"l"},"type":"update"})");
    peer.send_text(R"(live:not json)");
    peer.send_text(R"(live:{"type":"awareness","item":{"kind":"idea","id":"big"},"data":")" + std::string(100'000, 'z') +
                   R"("})");
    // Serves as an end marker: frames are handled in order, so once this topic is heard, all live
    // messages before it have been dealt with.
    peer.send_text("changed:tags");
    peer.idle(2s);
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return heard().size() >= 2; }));
  const auto ev = seen();
  ASSERT_EQ(ev.size(), 5u);  // the connection's empty list and reset, one presence list, two told
  const auto& list = std::get<live_event::Presences>(ev[2]).list;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].member, "m1");
  EXPECT_EQ(write_told(std::get<Told>(ev[3])),
            R"({"type":"update","item":{"kind":"lead","id":"l"},"data":"d","seq":4})");
  EXPECT_EQ(std::get<told::Awareness>(std::get<Told>(ev[4])).data.size(), 100'000u);
  EXPECT_EQ(hub->presences().size(), 1u);
  EXPECT_EQ(presences(*hub).dump(), R"([{"member":"m1","email":"a@b","item":{"kind":"idea","id":"i1"}}])");
}

TEST_F(FeedTest, SaidTextsGoOutOnlyOnAnOpenConnection) {
  std::vector<std::string> texts;
  std::mutex m;
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    while (auto f = peer.receive(3s)) {
      std::lock_guard lock(m);
      texts.push_back(f->payload);
      if (f->payload.starts_with("live:")) break;
    }
    peer.idle(2s);
  });
  start(ws.url());
  // Queued before the connection opened: discarded when it opens.
  EXPECT_TRUE(say(*hub, Json{{"type", "update"}, {"data", "early"}}));
  // The connection's empty list and reset mark it as open; what is said from here on has to reach
  // the server.
  ASSERT_TRUE(eventually([&] { return seen().size() >= 2; }));
  EXPECT_EQ(say(*hub, Json{{"type", "nope"}}).has_value(), false);
  EXPECT_TRUE(say(*hub, Json::parse(R"({"data":"x","type":"awareness"})")));
  // The script stops reading after the first "live:" text, so that text stays last however many
  // pings came before it.
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(m);
    return !texts.empty() && texts.back().starts_with("live:");
  }));
  std::lock_guard lock(m);
  // The members were given as data, type and go out as type, data: the hub sends its own writing
  // of the message, not the caller's.
  EXPECT_EQ(texts.back(), R"(live:{"type":"awareness","data":"x"})");
  for (const auto& t : texts) EXPECT_EQ(t.find("early"), std::string::npos);
}

TEST_F(FeedTest, TheServerClosing) {
  KeptFrame kept;
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    if (ws.connections() > 1) return peer.idle(2s);
    // Status 1000 in network byte order (0x03E8), the normal closure. The length is passed
    // explicitly, and the feed has to answer with the same two bytes.
    peer.send_frame(8, std::string("\x03\xe8", 2));
    while (auto f = peer.receive(2s))
      if (f->opcode == 8) {
        kept.keep(f);
        break;
      }
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return !ended().empty(); }));
  EXPECT_EQ(ended()[0], "The API closed the connection");
  ASSERT_TRUE(eventually([&] { return kept.get().has_value(); }));
  EXPECT_EQ(kept.get()->payload, std::string("\x03\xe8", 2));
  // 1 s... here first_delay later, a new connection.
  EXPECT_TRUE(ws.wait_for_connections(2));
}

TEST_F(FeedTest, TheConnectionBreaking) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    if (ws.connections() == 1) return;                          // the socket just ends
    if (ws.connections() == 2) return peer.send_frame(3, "x");  // a frame of unknown type
    peer.idle(2s);
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return ended().size() >= 2; }));
  EXPECT_EQ(ended()[0], "The connection broke");
  EXPECT_EQ(ended()[1], "The connection broke");
}

TEST_F(FeedTest, ASilentServerIsLeft) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    // The socket stays open well past the 250 ms of silent_after, so the connection ends by the
    // feed's own clock and not by the server closing.
    peer.idle(3s);  // reads nothing, answers nothing: a half-open connection
  });
  const auto began = std::chrono::steady_clock::now();
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return !ended().empty(); }));
  EXPECT_EQ(ended()[0], "The connection went silent");
  // Between the limit and the limit plus one keep-alive period.
  EXPECT_GE(std::chrono::steady_clock::now() - began, 250ms);
}

TEST_F(FeedTest, SwitchingOrgOrSigningOutEndsTheConnection) {
  std::vector<std::string> closes;
  std::mutex m;
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    while (auto f = peer.receive(3s))
      if (f->opcode == 8) {
        std::lock_guard lock(m);
        closes.push_back(f->payload);
        break;
      }
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return seen().size() >= 2; }));
  ASSERT_TRUE(set_working_org(*client, "org 2"));
  ASSERT_TRUE(eventually([&] { return !ended().empty(); }));
  EXPECT_EQ(ended()[0], "Signed out, or switched org");
  ASSERT_TRUE(eventually([&] { return ws.requests().size() >= 2; }));
  EXPECT_EQ(ws.requests()[1].request_line, "GET /v1/orgs/org%202/changes HTTP/1.1");
  // Signing out waits until the second connection is open, so that the second ended line belongs
  // to a connection that had really started.
  ASSERT_TRUE(eventually([&] { return log.of("changes-connected").size() >= 2; }));
  ASSERT_TRUE(forget_session(*client));
  ASSERT_TRUE(eventually([&] { return ended().size() >= 2; }));
  EXPECT_EQ(ended()[1], "Signed out, or switched org");
  // Five session_wait periods of 20 ms, enough for an unwanted reconnection to show up in the
  // request count.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(ws.requests().size(), 2u);  // waits for a new session
  std::lock_guard lock(m);
  ASSERT_GE(closes.size(), 1u);
  EXPECT_EQ(closes[0], "");  // no status code, no reason
}

TEST_F(FeedTest, NoSendingSideLeft) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    peer.idle(2s);
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return seen().size() >= 2; }));
  // The socket is still healthy here; losing the sending side is by itself enough to end the
  // connection.
  hub->close_senders();
  ASSERT_TRUE(eventually([&] { return !ended().empty(); }));
  EXPECT_EQ(ended()[0], "The app stopped");
}

TEST_F(FeedTest, UpgradeFailures) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    switch (ws.connections()) {
      case 1:
        // A fixed accept value, not derived from the key in the request, so the feed must turn
        // down the upgrade despite the 101.
        return peer.accept_with("bm90IHRoZSByaWdodCBrZXk=");
      case 2:
        return peer.refuse(503, R"({"error":"The feed is resting."})", true);  // its body stalls
      case 3:
        return peer.idle(2s);  // never answers
      case 4:
        return peer.refuse(404, R"({"error":"no such org"})");
      default:
        return peer.refuse(500, "<html>oops</html>");
    }
  });
  start(ws.url());
  // Five connections are needed for four lines, since the 404 leaves none: failed[3] is the fifth
  // connection, whose HTML body offers no error text, so the message falls back to the status.
  ASSERT_TRUE(eventually([&] { return log.of("changes-failed").size() >= 4; }));
  const auto failed = log.of("changes-failed");
  EXPECT_EQ(failed[0].message,
            "Plovern couldn't reach its server, check your connection: the server's upgrade answer does not "
            "match the "
            "connection's key");
  EXPECT_EQ(failed[0].level, LogLevel::warn);
  EXPECT_EQ(failed[1].message, "The feed is resting.");
  EXPECT_EQ(failed[2].message, "Plovern couldn't reach its server, check your connection: it took too long");
  // The 404 logs nothing.
  EXPECT_EQ(failed[3].message, "Plovern's server failed (500). Try again.");
  EXPECT_TRUE(log.of("changes-connected").empty());
  // The delay is logged in whole seconds, and the 20 ms of first_delay come to 0.
  EXPECT_EQ(failed[0].context, (Json{{"retry_in_s", 0}}));
}

// A refused upgrade that quotes the token it was sent, however it quotes
// it, logs it in no retry's line.
TEST_F(FeedTest, ARefusedUpgradeQuotingTheTokenLogsItNowhere) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.refuse(403, R"({"error":"tok-SECRET may not listen; sent {\"token\":\"tok-SECRET\"}"})");
  });
  start(ws.url());
  ASSERT_TRUE(eventually([&] { return log.of("changes-failed").size() >= 2; }));
  for (const auto& line : log.of("changes-failed"))
    EXPECT_EQ(line.message, R"x((hidden) may not listen; sent {"token":"(hidden)"})x");
  // Looks for a part of the token, so a half-hidden one would be caught as well.
  EXPECT_EQ(log.text().find("SECRET"), std::string::npos) << log.text();
}

TEST_F(FeedTest, A401OnTheUpgradeForgetsTheSession) {
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.refuse(401, "");
  });
  start(ws.url());
  // The refusal has to clear the session in all three places: the client, its signed-in flag and
  // the store. It leaves no log line.
  ASSERT_TRUE(eventually([&] { return !client->session().has_value(); }));
  EXPECT_FALSE(client->signed_in()->load());
  EXPECT_FALSE(store->kept());
  EXPECT_TRUE(log.all().empty());
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(ws.connections(), 1u);
  // A new sign-in: the feed connects again.
  client->start_session(Saved{"tok-2", "org 1"});
  EXPECT_TRUE(ws.wait_for_connections(2));
}

TEST_F(FeedTest, BackOffDoublesToSixtySeconds) {
  std::vector<long> waits;
  std::mutex m;
  // Records the delay and returns at once. The eighth call answers false, which the feed takes as
  // a stop, so the thread ends without a stop request.
  Pause record = [&](std::chrono::milliseconds d, std::stop_token) {
    std::lock_guard lock(m);
    waits.push_back(static_cast<long>(d.count()));
    return waits.size() < 8;
  };
  start("http://127.0.0.1:" + std::to_string(plovern_testing::closed_port()), FeedTimings{}, record);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(m);
    return waits.size() >= 8;
  }));
  // The recorder refers to this function's locals, so the thread must be finished before they go;
  // after the join, `waits` can be read without the lock.
  feed.join();
  std::vector<std::uint64_t> logged;
  for (const auto& l : log.of("changes-failed"))
    logged.push_back(l.context["retry_in_s"].get<std::uint64_t>());
  // Doubling 32 s would give 64 s, which the ceiling cuts to 60 s, and the delay then stays there.
  // The log has the same delays in seconds as `waits` has in milliseconds.
  EXPECT_EQ(logged, (std::vector<std::uint64_t>{1, 2, 4, 8, 16, 32, 60, 60}));
  EXPECT_EQ(waits, (std::vector<long>{1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}));
  EXPECT_TRUE(log.of("changes-failed")[0].message.starts_with(
      "Plovern couldn't reach its server, check your connection: "));
  // The message goes on with the cause of the failure, which must not reveal the server's address.
  EXPECT_EQ(log.text().find("127.0.0.1"), std::string::npos) << log.of("changes-failed")[0].message;
}

TEST_F(FeedTest, AnOpenConnectionResetsTheBackOff) {
  std::vector<long> waits;
  std::mutex m;
  Pause record = [&](std::chrono::milliseconds d, std::stop_token) {
    std::lock_guard lock(m);
    waits.push_back(static_cast<long>(d.count()));
    return waits.size() < 5;
  };
  plovern_testing::WebSocketServer ws([&](WsPeer& peer) {
    if (!peer.read_request()) return;
    const auto n = ws.connections();
    if (n == 1 || n == 4) return peer.refuse(500, "");  // fail, then open, fail, fail...
    if (n == 2) {
      peer.accept();
      return;  // opened, then broken
    }
    peer.refuse(500, "");
  });
  start(ws.url(), FeedTimings{}, record);
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(m);
    return waits.size() >= 5;
  }));
  feed.join();
  // The first failure waits 1000 ms. The second connection opens, which sets the delay back, so
  // its break waits 1000 ms again instead of 2000; the three refusals after it wait 2000, 4000 and
  // 8000 ms.
  EXPECT_EQ(waits, (std::vector<long>{1000, 1000, 2000, 4000, 8000}));
}

}  // namespace
}  // namespace plovern_lib::cloud

namespace plovern_lib::cloud {
namespace {

TEST(LiveHubQueue, BoundedAndClosable) {
  plovern_testing::LogLines log;
  LiveHub hub([](const LiveEvent&) {}, log.hook());
  // No Receiver takes anything out, so these calls fill the queue exactly to its limit and none
  // may log a drop.
  for (std::size_t i = 0; i < LiveHub::queue_limit; ++i) ASSERT_TRUE(hub.send("live:x"));
  EXPECT_TRUE(log.all().empty());
  // Going over the limit still counts as success for the sender; the loss shows as a warning in
  // the log, without the message's text.
  EXPECT_TRUE(hub.send("live:one too many"));
  ASSERT_EQ(log.of("live-dropped").size(), 1u);
  EXPECT_EQ(log.of("live-dropped")[0].level, LogLevel::warn);
  EXPECT_EQ(log.text().find("one too many"), std::string::npos);
  hub.close_receiver();
  EXPECT_EQ(say(hub, plovern_core::json::Json{{"type", "close"}}).error(),
            "The app's connection to the org has stopped.");
}

TEST(LiveHubQueue, PresencesAreReplacedWhole) {
  std::vector<LiveEvent> events;
  // The hub has no thread of its own: the sink runs inside set_presences, on this thread, so
  // `events` needs no lock.
  LiveHub hub([&](const LiveEvent& e) { events.push_back(e); });
  const Presence a{"m1", "a@b", {ItemKind::idea, "i"}};
  const Presence b{"m2", "c@d", {ItemKind::lead, "l"}};
  hub.set_presences({a, b});
  hub.set_presences({b});
  EXPECT_EQ(hub.presences(), std::vector<Presence>{b});
  hub.set_presences({});
  EXPECT_EQ(presences(hub).dump(), "[]");
  // One event per call, the empty list included, each with the new list alone: the second holds
  // `b` without `a`.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(std::get<live_event::Presences>(events[1]).list, std::vector<Presence>{b});
}

}  // namespace
}  // namespace plovern_lib::cloud
