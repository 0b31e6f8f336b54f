#include "desktop/tasks/ticker.h"

#include <gtest/gtest.h>

#include <thread>

namespace plovern_lib::tasks {
namespace {

using namespace std::chrono_literals;
using Clock = Ticker::Clock;

TEST(Ticker, FirstTickAtOnceAndMissedTicksSkipped) {
  Ticker ticker(60ms);
  const auto start = Clock::now();
  ASSERT_TRUE(ticker.wait({}));
  EXPECT_LT(Clock::now() - start, 50ms);

  // Busy past three ticks: one tick comes at once, then the spacing holds
  // (the next on the original grid, at 240 ms), never a burst of three.
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(ticker.wait({}));
  ASSERT_TRUE(ticker.wait({}));
  EXPECT_GE(Clock::now() - start, 240ms);
}

TEST(Ticker, StopEndsTheWait) {
  Ticker ticker(1h);
  ASSERT_TRUE(ticker.wait({}));
  std::stop_source stop;
  std::jthread stopper([&] {
    std::this_thread::sleep_for(20ms);
    stop.request_stop();
  });
  const auto start = Clock::now();
  EXPECT_FALSE(ticker.wait(stop.get_token()));
  EXPECT_LT(Clock::now() - start, 10s);
}

}  // namespace
}  // namespace plovern_lib::tasks
