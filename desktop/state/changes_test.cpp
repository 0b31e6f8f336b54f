/*
 * Checks how a batch of topics reaches the window and which parts of the state it touches. A
 * scripted websocket peer feeds texts to the real change feed, whose callback runs topics_changed
 * on a test state, and a recording sink takes the window's place. After a batch the tests compare
 * the event's payload, then read whether the leads snapshot was dropped and whether a worker was
 * woken. A dropped snapshot stays dropped, so one has to be put back before the next round. The
 * later tests call the state functions and the live relay directly, with no feed.
 */
#include "desktop/state/changes.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "desktop/state/test_state.h"
#include "testing/eventually.h"
#include "testing/websocket_server.h"

namespace plovern_lib {
namespace {

using namespace std::chrono_literals;
using cloud::Topic;

// What the window was sent, in order.
struct Window {
  // Guards events: in the feed test the sink is called from the feed while the test polls count().
  std::mutex mutex;
  std::vector<std::pair<std::string, Json>> events;
  EventSink sink() {
    // Holds a bare pointer to this Window, so the Window must be declared before the state that
    // keeps the sink, and so outlive it.
    return [this](std::string_view event, Json payload) {
      std::lock_guard lock(mutex);
      events.emplace_back(std::string(event), std::move(payload));
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return events.size();
  }
  // Needs at least one event: back() on an empty vector is undefined.
  std::pair<std::string, Json> last() {
    std::lock_guard lock(mutex);
    return events.back();
  }
};

struct Reaction {
  bool dropped = false;
  bool writer = false;
  bool differ = false;
  bool operator==(const Reaction&) const = default;
};

void put_snapshot(AppState& state) {
  std::lock_guard lock(state.leads.lock);
  state.leads.snapshot = std::make_shared<LeadsSnapshot>();
}

// Both workers must be set in the state, as they are dereferenced unchecked. The snapshot is read
// under the same lock that drop_leads_snapshot takes.
Reaction reaction_of(AppState& state) {
  Reaction r;
  {
    std::lock_guard lock(state.leads.lock);
    r.dropped = state.leads.snapshot == nullptr;
  }
  r.writer = state.workers.writer->wake.take();
  r.differ = state.workers.differ->wake.take();
  return r;
}

// Feeds texts to the one connection the feed opens, one at a time.
class Script {
 public:
  void send(std::string text) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(text));
    }
    ready_.notify_all();
  }
  // An empty text is the end mark, so run() cannot be made to send an empty message.
  void end() { send(""); }
  void run(plovern_testing::WsPeer& peer) {
    if (!peer.read_request()) return;
    peer.accept();
    for (;;) {
      std::unique_lock lock(mutex_);
      // The time limit lets the peer finish even when a failed assertion leaves the test before
      // end().
      if (!ready_.wait_for(lock, 10s, [&] { return !queue_.empty(); })) return;
      auto text = std::move(queue_.front());
      queue_.pop_front();
      // Unlocked before writing to the peer, so a slow write does not hold up send().
      lock.unlock();
      if (text.empty()) return;
      peer.send_text(text);
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::string> queue_;
};

TEST(TopicsChanged, BatchesFromTheRealFeedReachTheWindowAndTheWorkers) {
  Script script;
  plovern_testing::WebSocketServer ws([&](plovern_testing::WsPeer& peer) { script.run(peer); });
  auto store = std::make_unique<cloud::MemorySessionStore>();
  store->keep(cloud::Saved{"t1", "o1"});
  auto client = std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>(ws.url()), "d",
                                              std::move(store));
  Window window;
  auto state = testing::make_test_state(client, make_change_notifier(window.sink()));
  put_snapshot(*state);
  auto hub = std::make_shared<cloud::LiveHub>([](const cloud::LiveEvent&) {});
  // Declared after the server, window and state, so the jthread is stopped and joined before they
  // are destroyed.
  std::jthread feed = cloud::spawn_changes_feed(
      [state](const cloud::Topics& topics) { state::topics_changed(*state, topics); }, client, hub);

  // Connecting counts as everything having changed; neither worker is ever
  // woken by the feed, only by those who give it work.
  ASSERT_TRUE(ws.wait_for_connections(1));
  testing::eventually([&] { return window.count() >= 1; });
  ASSERT_EQ(window.count(), 1u);
  EXPECT_EQ(window.last().second.dump(), R"(["everything"])");
  EXPECT_EQ(reaction_of(*state), (Reaction{true, false, false}));

  struct Case {
    std::string text;
    std::string payload;
    Reaction reaction;
  };
  const Case cases[] = {
      {"changed:refs", R"(["refs"])", {false, false, false}},
      {"changed:runs", R"(["runs"])", {false, false, false}},
      {"changed:tags", R"(["tags"])", {true, false, false}},
      {"changed:leads", R"(["leads"])", {true, false, false}},
      {"changed:companies", R"(["companies"])", {true, false, false}},
      {"changed:proposals", R"(["proposals"])", {false, false, false}},
      {"changed:activities", R"(["activities"])", {false, false, false}},
      {"changed:diffs", R"(["diffs"])", {false, false, false}},
      {"changed:tags,proposals", R"(["tags","proposals"])", {true, false, false}},
      {"changed:diffs,activities,activities",
       R"(["diffs","activities","activities"])",
       {false, false, false}},
      {"changed", R"(["everything"])", {true, false, false}},
      {"changed:no-such-kind", R"(["everything"])", {true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The case before may have dropped the snapshot; without a new one, a batch of refs would seem
    // to drop it too.
    put_snapshot(*state);
    const auto before = window.count();
    script.send(c.text);
    // topics_changed drops the snapshot before it tells the window, so once the count moves the
    // reaction can be read. The exact count is checked next, as one message must give one event.
    testing::eventually([&] { return window.count() != before; });
    ASSERT_EQ(window.count(), before + 1);
    EXPECT_EQ(window.last().first, "monitor-changed");
    EXPECT_EQ(window.last().second.dump(), c.payload);
    EXPECT_EQ(reaction_of(*state), c.reaction);
  }
  // Lets run() return on the server's side, while the stop request ends the feed on the other.
  script.end();
  feed.request_stop();
}

TEST(TopicsChanged, AnEmptyBatchAndCodesPastTheTable) {
  Window window;
  auto state = testing::make_test_state(nullptr, make_change_notifier(window.sink()));
  put_snapshot(*state);
  state::topics_changed(*state, {});
  EXPECT_EQ(window.last().second.dump(), "[]");
  EXPECT_EQ(reaction_of(*state), (Reaction{false, false, false}));
  // Refs alone would leave the snapshot; 200 is past the table, counts as everything and so drops
  // it.
  state::topics_changed(*state, {Topic::refs, static_cast<Topic>(200)});
  EXPECT_EQ(window.last().second.dump(), R"(["refs","everything"])");
  EXPECT_EQ(reaction_of(*state), (Reaction{true, false, false}));
}

TEST(LeadsChanged, DropsTheSnapshotThenTellsTheWindow) {
  Window window;
  auto state = testing::make_test_state(nullptr, make_change_notifier(window.sink()));
  put_snapshot(*state);
  // Unlike topics_changed, this drops the snapshot whatever the topics are.
  state::leads_changed(*state, {Topic::leads, Topic::activities});
  EXPECT_EQ(window.last().second.dump(), R"(["leads","activities"])");
  EXPECT_EQ(reaction_of(*state), (Reaction{true, false, false}));
}

TEST(ChangeNotifier, AFailingWindowIsDroppedAndLiveEventsAreNamed) {
  auto notify = make_change_notifier([](std::string_view, Json) { throw std::runtime_error("no window"); });
  EXPECT_NO_THROW(notify({Topic::refs}));

  Window window;
  // An empty presence list is still sent, as an empty array, while a reset carries null.
  emit_monitor_live(window.sink(), cloud::LiveEvent(cloud::live_event::Presences{}));
  EXPECT_EQ(window.last(), (std::pair<std::string, Json>{"monitor-presence", Json::array()}));
  emit_monitor_live(window.sink(), cloud::LiveEvent(cloud::live_event::Reset{}));
  EXPECT_EQ(window.last(), (std::pair<std::string, Json>{"monitor-live-reset", Json()}));
  cloud::Told told = cloud::told::Keeper{cloud::Item{cloud::ItemKind::idea, "i1"}};
  emit_monitor_live(window.sink(), cloud::LiveEvent(told));
  EXPECT_EQ(window.last().first, "monitor-live");
  EXPECT_EQ(window.last().second.dump(), R"({"type":"keeper","item":{"kind":"idea","id":"i1"}})");
  EXPECT_NO_THROW(emit_monitor_live([](std::string_view, Json) { throw std::runtime_error("gone"); },
                                    cloud::LiveEvent(cloud::live_event::Reset{})));
}

}  // namespace
}  // namespace plovern_lib
