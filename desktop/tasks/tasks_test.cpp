#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "desktop/result.h"
#include "desktop/tasks/cancel.h"
#include "desktop/tasks/gate.h"
#include "desktop/tasks/joins.h"
#include "desktop/tasks/pool.h"
#include "desktop/tasks/single_flight.h"
#include "desktop/tasks/wake.h"

namespace plovern_lib::tasks {
namespace {

using namespace std::chrono_literals;
using Failing = Result<int>;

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
      {}, [](std::stop_token) { return Result<int>(7); },
      [](std::stop_token) { return Result<std::string>("seven"); });
  ASSERT_TRUE(both);
  EXPECT_EQ(std::get<0>(*both), 7);
  EXPECT_EQ(std::get<1>(*both), "seven");
  auto failed = all_succeed<std::string>({}, wait_until_stopped, [](std::stop_token) {
    return Result<bool>(std::unexpected("no"));
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "no");
  std::stop_source caller;
  caller.request_stop();
  auto stopped = all_succeed<std::string>(caller.get_token(), wait_until_stopped);
  EXPECT_EQ(stopped.error(), "stopped");
}

// Many more joins at once than the pool has threads, each of nested jobs
// that join again: every one finishes, as no join waits on a queued job that
// has no thread.
TEST(Joins, ManyMoreJoinsThanThreadsAllFinish) {
  Pool small(3);
  constexpr int calls = 40;
  std::atomic<int> finished = 0;
  std::promise<void> all_done;
  auto nested = [] {
    auto [a, b] = wait_all([] { return 1; }, [] { return 2; });
    return a + b;
  };
  for (int i = 0; i < calls; ++i) {
    small.submit([&, nested](std::stop_token stop) {
      auto [x, y, z] = wait_all(nested, nested, nested);
      std::vector<Job<int, std::string>> jobs;
      for (int j = 0; j < 3; ++j) jobs.push_back([nested](std::stop_token) { return Failing(nested()); });
      auto joined = all_succeed(std::move(jobs), stop);
      auto flown = spawn([nested] { return nested(); }).get();
      if (x + y + z == 9 && joined && (*joined)[2] == 3 && flown == 3 && ++finished == calls)
        all_done.set_value();
    });
  }
  ASSERT_EQ(all_done.get_future().wait_for(60s), std::future_status::ready);
  EXPECT_EQ(finished.load(), calls);
  EXPECT_LE(small.threads(), 3u);
}

// A join waiting while its pool stops ends: its jobs see the stop fire,
// whether they were running or still queued.
TEST(Joins, AJoinDuringShutdownEnds) {
  Pool one(1);
  std::latch waiting(1);
  std::promise<std::string> answered;
  one.submit([&](std::stop_token) {
    std::vector<Job<int, std::string>> jobs;
    jobs.push_back([&](std::stop_token stop) {
      waiting.count_down();
      return wait_until_stopped(stop);
    });
    jobs.push_back(wait_until_stopped);  // queued behind: the pool's only thread is this one
    auto joined = all_succeed(std::move(jobs));
    answered.set_value(joined ? std::string("values") : joined.error());
  });
  waiting.wait();
  one.shutdown();
  auto answer = answered.get_future();
  ASSERT_EQ(answer.wait_for(0s), std::future_status::ready);
  EXPECT_EQ(answer.get(), "stopped");
}

// A waiter on a full pool runs the shared fetch itself rather than hold its
// thread while the fetch waits for one.
TEST(SingleFlight, AWaiterOnAFullPoolRunsTheFetch) {
  Pool one(1);
  SingleFlight<int> flight;
  std::promise<int> got;
  one.submit([&](std::stop_token) { got.set_value(*flight.run([] { return 5; })); });
  auto answer = got.get_future();
  ASSERT_EQ(answer.wait_for(60s), std::future_status::ready);
  EXPECT_EQ(answer.get(), 5);
}

TEST(SingleFlight, KeysRunApart) {
  SingleFlight<std::string, std::string> flight;
  std::promise<void> release;
  auto released = release.get_future().share();
  auto a = std::async(std::launch::async, [&] {
    return flight.run("a", [&] {
      released.wait();
      return std::string("A");
    });
  });
  while (!flight.in_flight("a")) std::this_thread::sleep_for(1ms);
  EXPECT_FALSE(flight.in_flight("b"));
  EXPECT_EQ(flight.run("b", [] { return std::string("B"); }), "B");
  release.set_value();
  EXPECT_EQ(a.get(), "A");
}

// A fresh run joins none in flight: it runs its own fetch, the earlier run's
// callers still get theirs, and the earlier run's end leaves the fresh one
// in place for callers that come after it.
TEST(SingleFlight, AFreshRunJoinsNoneInFlight) {
  SingleFlight<int, std::string> flight;
  std::promise<void> release_old, release_fresh;
  auto old_released = release_old.get_future().share(), fresh_released = release_fresh.get_future().share();
  std::atomic<bool> fresh_started = false;
  auto old = std::async(std::launch::async, [&] {
    return flight.run("k", [&](std::stop_token) {
      old_released.wait();
      return 1;
    });
  });
  while (!flight.in_flight("k")) std::this_thread::sleep_for(1ms);
  auto fresh = std::async(std::launch::async, [&] {
    return flight.run_fresh("k", [&](std::stop_token) {
      fresh_started = true;
      fresh_released.wait();
      return 2;
    });
  });
  while (!fresh_started) std::this_thread::sleep_for(1ms);
  release_old.set_value();
  EXPECT_EQ(old.get(), 1);
  EXPECT_TRUE(flight.in_flight("k"));
  release_fresh.set_value();
  EXPECT_EQ(fresh.get(), 2);
  EXPECT_FALSE(flight.in_flight("k"));
}

// A fetch that waits until released or told to stop, and answers which:
// 42 released, -1 stopped (after `wind_down` is let go, when it is held).
struct HeldFetch {
  std::mutex lock;
  std::condition_variable_any changed;
  int runs = 0;
  bool released = false, stopped = false, hold_wind_down = false;

  int fetch(std::stop_token stop) {
    std::unique_lock hold(lock);
    ++runs;
    changed.notify_all();
    changed.wait(hold, stop, [&] { return released; });
    stopped = !released;
    changed.notify_all();
    if (!stopped) return 42;
    changed.wait(hold, [&] { return !hold_wind_down; });
    return -1;
  }
  // Whether `ready` came to hold (of this, under its lock) within a bound far
  // past any wait; a run that fails only ends sooner.
  template <class Ready>
  bool wait(Ready ready) {
    std::unique_lock hold(lock);
    return changed.wait_for(hold, 60s, ready);
  }
  void release() {
    std::lock_guard hold(lock);
    released = true;
    hold_wind_down = false;
    changed.notify_all();
  }
};

// Once every caller has given up, a running fetch is told to stop and one
// still queued never runs; while one caller still waits, it runs to its end.
TEST(SingleFlight, OnceEveryCallerGaveUpTheFetchStopsOrNeverRuns) {
  enum class Where { pool_thread, queued, run_by_its_waiter };
  struct Case {
    const char* name;
    Where where;
    bool joiner;          // a second caller joins, then gives up
    bool first_gives_up;  // the first caller gives up too
    int runs;
    bool stopped;
  };
  const Case cases[] = {
      {"both callers give up while it runs", Where::pool_thread, true, true, 1, true},
      {"one of two gives up", Where::pool_thread, true, false, 1, false},
      {"its caller gives up before it has a thread", Where::queued, false, true, 0, false},
      {"the waiter running it itself gives up", Where::run_by_its_waiter, false, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = std::make_shared<HeldFetch>();
    auto fetch = [held] {
      return std::move_only_function<int(std::stop_token)>(
          [held](std::stop_token stop) { return held->fetch(stop); });
    };
    SingleFlight<int> flight;
    // A pool of one thread, held by another task, leaves the fetch queued.
    Pool pool(c.where == Where::pool_thread ? 4 : 1);
    std::promise<void> unblock;
    if (c.where != Where::pool_thread)
      pool.submit([blocked = unblock.get_future().share()](std::stop_token) { blocked.wait(); });
    std::stop_source first_stop;
    // A caller stopped before it asks still makes the run, then leaves it.
    if (c.where == Where::queued) first_stop.request_stop();
    auto first =
        std::async(std::launch::async, [&] { return flight.run({}, fetch(), first_stop.get_token(), pool); });
    if (c.where != Where::queued) {
      ASSERT_TRUE(held->wait([&] { return held->runs == 1; }));
    }
    if (c.joiner) {
      std::stop_source gone;
      gone.request_stop();
      EXPECT_EQ(flight.run({}, fetch(), gone.get_token(), pool), std::nullopt);
    }
    if (c.first_gives_up) first_stop.request_stop();
    if (c.stopped) {
      EXPECT_TRUE(held->wait([&] { return held->stopped; }));
    }
    if (c.where == Where::queued) {
      EXPECT_EQ(first.get(), std::nullopt);
    }
    unblock.set_value();
    held->release();
    if (c.where == Where::queued) {
      // The pool's one thread has passed the fetch's turn once this runs.
      std::promise<void> passed;
      pool.submit([&](std::stop_token) { passed.set_value(); });
      passed.get_future().wait();
    } else {
      auto answer = first.get();
      if (c.where == Where::pool_thread) {
        EXPECT_EQ(answer, c.first_gives_up ? std::nullopt : std::optional(42));
      }
    }
    std::lock_guard hold(held->lock);
    EXPECT_EQ(held->runs, c.runs);
    EXPECT_EQ(held->stopped, c.stopped);
  }
}

// A caller that comes while an abandoned run winds down gets an answer of
// its own, not the stopped run's.
TEST(SingleFlight, ACallerAfterEveryOtherGaveUpStartsANewRun) {
  auto held = std::make_shared<HeldFetch>();
  held->hold_wind_down = true;
  SingleFlight<int> flight;
  std::stop_source stop;
  auto abandoned = std::async(std::launch::async, [&] {
    return flight.run({}, std::move_only_function<int(std::stop_token)>([held](std::stop_token token) {
                        return held->fetch(token);
                      }),
                      stop.get_token());
  });
  ASSERT_TRUE(held->wait([&] { return held->runs == 1; }));
  stop.request_stop();
  EXPECT_EQ(abandoned.get(), std::nullopt);
  // The stopped run is still winding down when the next caller comes.
  const bool stopped = held->wait([&] { return held->stopped; });
  auto later = std::async(std::launch::async, [&] { return flight.run([] { return 7; }); });
  const bool answered = later.wait_for(60s) == std::future_status::ready;
  held->release();
  EXPECT_TRUE(stopped);
  ASSERT_TRUE(answered);
  EXPECT_EQ(later.get(), 7);
}

// The gate runs at most its limit at once; the rest wait without a thread
// and run in their turn; at shutdown the waiting ones run with the stop fired.
TEST(Gate, RunsAtMostItsLimitAndQueuesTheRestWithoutThreads) {
  Pool pool(16);
  Gate gate(2, pool);
  std::atomic<int> now = 0, most = 0, ran = 0;
  std::promise<void> release;
  auto released = release.get_future().share();
  std::latch started(2);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(gate.submit([&](std::stop_token) {
      int in = ++now;
      for (int seen = most; seen < in && !most.compare_exchange_weak(seen, in);) {
      }
      if (ran++ < 2) started.count_down();
      released.wait();
      --now;
    }));
  }
  started.wait();
  EXPECT_EQ(gate.running(), 2u);
  EXPECT_EQ(gate.waiting(), 8u);
  EXPECT_LE(pool.threads(), 2u);
  release.set_value();
  pool.shutdown();
  EXPECT_EQ(ran.load(), 10);
  EXPECT_EQ(most.load(), 2);
  EXPECT_EQ(gate.running(), 0u);
  EXPECT_FALSE(gate.submit([](std::stop_token) {}));
}

TEST(Gate, WaitingTasksSeeTheStopAndAFaultStaysInItsTask) {
  Pool pool(4);
  std::atomic<int> stopped_seen = 0;
  std::latch first(1);
  {
    Gate gate(1, pool);
    ASSERT_TRUE(gate.submit([&](std::stop_token stop) {
      first.count_down();
      while (!stop.stop_requested()) std::this_thread::sleep_for(1ms);
      throw std::runtime_error("after the stop");
    }));
    for (int i = 0; i < 3; ++i)
      ASSERT_TRUE(gate.submit([&](std::stop_token stop) { stopped_seen += stop.stop_requested(); }));
    first.wait();
  }  // the gate goes: its stop fires, its tasks still run
  pool.shutdown();
  EXPECT_EQ(stopped_seen.load(), 3);
}

}  // namespace
}  // namespace plovern_lib::tasks
