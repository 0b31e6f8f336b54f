#include "desktop/mcp/call_gate.h"

#include <gtest/gtest.h>

#include <vector>

namespace plovern_lib::mcp {
namespace {

// A pool the test drives: the jobs it was handed wait until the test runs
// or drops them.
struct HeldPool {
  std::vector<std::function<void(std::stop_token)>> handed;
  CallGate::Start start() {
    return [this](std::function<void(std::stop_token)> job) { handed.push_back(std::move(job)); };
  }
  void run(std::size_t i) {
    auto job = std::move(handed.at(i));
    handed.at(i) = nullptr;
    job({});
  }
};

TEST(CallGate, RunsAtMostItsBoundAndStartsTheWaitingInTurn) {
  HeldPool pool;
  auto gate = CallGate::make(2, pool.start());
  std::vector<int> ran;
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate->submit([&ran, i](std::stop_token) { ran.push_back(i); }));
  // Two went to the pool; three wait without a thread.
  EXPECT_EQ(pool.handed.size(), 2u);
  EXPECT_EQ(gate->running(), 2u);
  EXPECT_EQ(gate->waiting(), 3u);
  pool.run(1);
  EXPECT_EQ(pool.handed.size(), 3u);  // the first waiting one took its place
  pool.run(0);
  pool.run(2);
  pool.run(3);
  pool.run(4);
  EXPECT_EQ(ran, (std::vector<int>{1, 0, 2, 3, 4}));
  EXPECT_EQ(gate->running(), 0u);
  EXPECT_EQ(gate->waiting(), 0u);
}

TEST(CallGate, StopFiresTheTokenDropsTheWaitingAndRefusesMore) {
  HeldPool pool;
  auto gate = CallGate::make(1, pool.start());
  bool stopped_seen = false;
  auto marker = std::make_shared<int>(0);
  std::weak_ptr<int> held = marker;
  gate->submit([&](std::stop_token stop) { stopped_seen = stop.stop_requested(); });
  gate->submit([marker = std::move(marker)](std::stop_token) { ADD_FAILURE() << "a dropped job ran"; });
  gate->stop();
  EXPECT_TRUE(held.expired());  // what the waiting job held went at once
  EXPECT_FALSE(gate->submit([](std::stop_token) { ADD_FAILURE() << "a refused job ran"; }));
  pool.run(0);
  EXPECT_TRUE(stopped_seen);
  EXPECT_EQ(pool.handed.size(), 1u);
  EXPECT_EQ(gate->running(), 0u);
}

TEST(CallGate, AJobThePoolDropsUnrunFreesItsPlace) {
  HeldPool pool;
  auto gate = CallGate::make(1, pool.start());
  gate->submit([](std::stop_token) {});
  pool.handed.clear();  // a pool that shut down drops what it was handed
  EXPECT_EQ(gate->running(), 0u);
  bool ran = false;
  gate->submit([&](std::stop_token) { ran = true; });
  ASSERT_EQ(pool.handed.size(), 1u);
  pool.run(0);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace plovern_lib::mcp
