#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>

#include "desktop/tasks/cancel.h"
#include "desktop/tasks/joins.h"
#include "desktop/tasks/pool.h"
#include "desktop/tasks/single_flight.h"
#include "desktop/tasks/wake.h"

namespace plovern_lib::tasks {
namespace {

using namespace std::chrono_literals;
using Failing = std::expected<int, std::string>;

TEST(TaskPool, GrowsWhileEveryThreadWaitsOnAnother) {
  Pool pool(8);
  // Each task waits for the next one: with a fixed single thread this hangs.
  std::promise<int> last;
  auto result = last.get_future();
  std::function<void(int)> chain = [&](int depth) {
    if (depth == 5) {
      last.set_value(depth);
      return;
    }
    auto next = spawn(pool, [&, depth] { chain(depth + 1); });
    next.get();
  };
  pool.submit([&](std::stop_token) { chain(0); });
  ASSERT_EQ(result.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(result.get(), 5);
  EXPECT_LE(pool.threads(), 8u);
}

TEST(TaskPool, AFaultStaysInItsTaskAndShutdownStopsWaiters) {
  Pool pool(4);
  pool.submit([](std::stop_token) { throw std::runtime_error("boom"); });
  auto thrown = spawn(pool, []() -> int { throw std::runtime_error("told"); });
  EXPECT_THROW(thrown.get(), std::runtime_error);
  std::atomic<bool> saw_stop = false;
  std::latch started(1);
  pool.submit([&](std::stop_token stop) {
    started.count_down();
    while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
    saw_stop = true;
  });
  started.wait();
  pool.shutdown();
  EXPECT_TRUE(saw_stop);
  EXPECT_FALSE(pool.submit([](std::stop_token) {}));
  auto refused = spawn(pool, [] { return 1; });
  EXPECT_THROW(refused.get(), std::future_error);
}

TEST(Wake, KeepsAWakeBeforeTheWaitAndCountsSeveralAsOne) {
  Wake wake;
  wake.wake();
  wake.wake();
  EXPECT_TRUE(wake.wait_for(0ms, {}));
  EXPECT_FALSE(wake.wait_for(5ms, {}));  // the second wake was the same one
  std::stop_source stop;
  std::thread stopper([&] {
    std::this_thread::sleep_for(10ms);
    stop.request_stop();
  });
  EXPECT_FALSE(wake.wait_for(10s, stop.get_token()));
  stopper.join();
  std::thread waker([&] {
    std::this_thread::sleep_for(10ms);
    wake.wake();
  });
  EXPECT_TRUE(wake.wait_for(10s, {}));
  waker.join();
}

TEST(Cancel, FiresOnce) {
  Cancel cancel;
  auto token = cancel.token();
  EXPECT_FALSE(token.stop_requested());
  EXPECT_TRUE(cancel.fire());
  EXPECT_FALSE(cancel.fire());
  EXPECT_TRUE(token.stop_requested());
  EXPECT_TRUE(cancel.fired());
}

TEST(SingleFlight, CallersInFlightShareOneRunAndAGiverUpLeavesTheOthers) {
  SingleFlight<int> flight;
  std::atomic<int> runs = 0;
  std::promise<void> release;
  auto released = release.get_future().share();
  auto fetch = [&] {
    ++runs;
    released.wait();
    return 42;
  };
  std::stop_source impatient;
  auto a = std::async(std::launch::async, [&] { return flight.run(fetch); });
  while (!flight.in_flight()) std::this_thread::sleep_for(1ms);
  auto b = std::async(std::launch::async, [&] { return flight.run(fetch, impatient.get_token()); });
  auto c = std::async(std::launch::async, [&] { return flight.run(fetch); });
  std::this_thread::sleep_for(20ms);
  impatient.request_stop();
  EXPECT_EQ(b.get(), std::nullopt);
  release.set_value();
  EXPECT_EQ(a.get(), 42);
  EXPECT_EQ(c.get(), 42);
  EXPECT_EQ(runs.load(), 1);
  // Nothing is kept: the next caller runs again.
  EXPECT_EQ(flight.run(fetch), 42);
  EXPECT_EQ(runs.load(), 2);
}

TEST(Joins, WaitAllRunsEveryJobAndStopsNone) {
  auto [a, b, c] = wait_all([] { return 1; }, [] { return std::string("two"); },
                            [] {
                              std::this_thread::sleep_for(5ms);
                              return 3.0;
                            });
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, "two");
  EXPECT_EQ(c, 3.0);
  std::vector<std::move_only_function<Failing()>> jobs;
  jobs.push_back([] { return Failing(std::unexpected("first")); });
  jobs.push_back([] {
    std::this_thread::sleep_for(5ms);
    return Failing(2);
  });
  auto all = wait_all(std::move(jobs));
  ASSERT_EQ(all.size(), 2u);
  EXPECT_FALSE(all[0]);
  EXPECT_EQ(all[1], 2);
}

// A job that waits until stopped, then fails as stopped.
Failing wait_until_stopped(std::stop_token stop) {
  while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
  return std::unexpected("stopped");
}

TEST(Joins, AllSucceedAnswersTheFirstFailureAndStopsTheRest) {
  struct Case {
    const char* name;
    FirstFailure order;
    std::string expected;
  };
  for (const Case& c :
       {Case{"completed", FirstFailure::completed, "quick"}, Case{"listed", FirstFailure::listed, "slow"}}) {
    SCOPED_TRACE(c.name);
    std::vector<Job<int, std::string>> jobs;
    jobs.push_back([](std::stop_token) {
      std::this_thread::sleep_for(30ms);
      return Failing(std::unexpected("slow"));
    });
    jobs.push_back([](std::stop_token) { return Failing(std::unexpected("quick")); });
    jobs.push_back(wait_until_stopped);
    auto joined = all_succeed(std::move(jobs), {}, c.order);
    ASSERT_FALSE(joined);
    EXPECT_EQ(joined.error(), c.expected);
  }
  std::vector<Job<int, std::string>> fine;
  for (int i = 0; i < 4; ++i) fine.push_back([i](std::stop_token) { return Failing(i); });
  EXPECT_EQ(all_succeed(std::move(fine)), (std::vector<int>{0, 1, 2, 3}));
}

TEST(Joins, AllSucceedOfDifferentTypes) {
  auto both = all_succeed<std::string>(
      {}, [](std::stop_token) { return std::expected<int, std::string>(7); },
      [](std::stop_token) { return std::expected<std::string, std::string>("seven"); });
  ASSERT_TRUE(both);
  EXPECT_EQ(std::get<0>(*both), 7);
  EXPECT_EQ(std::get<1>(*both), "seven");
  auto failed = all_succeed<std::string>({}, wait_until_stopped, [](std::stop_token) {
    return std::expected<bool, std::string>(std::unexpected("no"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no");
  std::stop_source caller;
  caller.request_stop();
  auto stopped = all_succeed<std::string>(caller.get_token(), wait_until_stopped);
  EXPECT_EQ(stopped.error(), "stopped");
}

}  // namespace
}  // namespace plovern_lib::tasks
