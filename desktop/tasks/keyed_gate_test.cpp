#include "desktop/tasks/keyed_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "testing/eventually.h"

namespace plovern_lib::tasks {
namespace {

using plovern_lib::testing::eventually;

using namespace std::chrono_literals;

TEST(KeyedGate, OneHolderPerKeyOthersFreeAndAWaiterStops) {
  KeyedGate gate;
  auto first = gate.enter("a", {});
  ASSERT_TRUE(first);
  // Another key does not wait.
  EXPECT_TRUE(gate.enter("b", {}));
  EXPECT_FALSE(gate.held("b"));

  std::promise<void> entered;
  std::jthread second([&](std::stop_token) {
    auto held = gate.enter("a", {});
    entered.set_value();
  });
  auto done = entered.get_future();
  EXPECT_EQ(done.wait_for(50ms), std::future_status::timeout);
  first.reset();
  EXPECT_EQ(done.wait_for(30s), std::future_status::ready);
  second.join();
  EXPECT_FALSE(gate.held("a"));

  auto again = gate.enter("a", {});
  std::stop_source stop;
  std::jthread waiter([&](std::stop_token) { EXPECT_FALSE(gate.enter("a", stop.get_token())); });
  stop.request_stop();
  waiter.join();
  EXPECT_TRUE(gate.held("a"));
}

// The writer an edit calls takes the edit's own key again at once; while an
// edit gate's key is held, this thread is editing (a plain lock's is not).
TEST(KeyedGate, AHolderEntersItsKeyAgainAndIsEditingWhileItHoldsIt) {
  KeyedGate edits, lock(KeyedGate::Kind::plain_lock);
  EXPECT_FALSE(editing_on_this_thread());
  {
    auto held = lock.enter("mirror", {});
    ASSERT_TRUE(held);
    EXPECT_FALSE(editing_on_this_thread());
  }
  {
    auto outer = edits.enter("idea/i1", {});
    ASSERT_TRUE(outer);
    EXPECT_TRUE(editing_on_this_thread());
    {
      auto inner = edits.enter("idea/i1", {});
      ASSERT_TRUE(inner);
    }
    // The inner hold's end lets nothing go.
    EXPECT_TRUE(edits.held("idea/i1"));
    EXPECT_TRUE(editing_on_this_thread());
    // Another thread still waits for it.
    std::atomic<bool> entered{false};
    std::jthread other([&](std::stop_token) {
      EXPECT_FALSE(editing_on_this_thread());
      auto held = edits.enter("idea/i1", {});
      entered = true;
    });
    EXPECT_TRUE(eventually([&] { return edits.waiting() == 1; }));
    EXPECT_FALSE(entered.load());
    outer.reset();
    other.join();
    EXPECT_TRUE(entered.load());
  }
  EXPECT_FALSE(editing_on_this_thread());
  EXPECT_FALSE(edits.held("idea/i1"));
}

// A save carried on after its edit gave up keeps the edit's keys (not a
// plain lock's) until it ends, on whichever thread it ends, and may outlive
// the gate itself.
TEST(KeyedGate, APinKeepsTheEditKeysHeldPastTheirHolder) {
  KeyedGate edits, lock(KeyedGate::Kind::plain_lock);
  std::shared_ptr<void> pin;
  {
    auto idea = edits.enter("idea/i1", {});
    auto mirror = lock.enter("mirror", {});
    pin = pin_edit_keys_held_here();
  }
  EXPECT_TRUE(edits.held("idea/i1"));
  EXPECT_FALSE(lock.held("mirror"));
  std::atomic<bool> entered{false};
  std::jthread other([&](std::stop_token) {
    auto held = edits.enter("idea/i1", {});
    entered = true;
  });
  EXPECT_TRUE(eventually([&] { return edits.waiting() == 1; }));
  EXPECT_FALSE(entered.load());
  std::jthread([&pin] { pin.reset(); }).join();
  other.join();
  EXPECT_TRUE(entered.load());

  // No key held here: a pin of nothing.
  EXPECT_TRUE(pin_edit_keys_held_here());
  std::shared_ptr<void> outliving;
  {
    KeyedGate gone;
    auto held = gone.enter("idea/i2", {});
    outliving = pin_edit_keys_held_here();
  }
  outliving.reset();
}

}  // namespace
}  // namespace plovern_lib::tasks
