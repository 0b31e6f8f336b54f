#include "desktop/tasks/keyed_gate.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace plovern_lib::tasks {
namespace {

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

}  // namespace
}  // namespace plovern_lib::tasks
