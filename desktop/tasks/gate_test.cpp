#include "desktop/tasks/gate.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace plovern_lib::tasks {
namespace {

// A pool the test drives: the jobs it was handed wait until the test runs
// or drops them.
struct HeldTurns {
  std::vector<Task> handed;
  Gate::Start start() {
    return [this](Task job) {
      handed.push_back(std::move(job));
      return true;
    };
  }
  void run(std::size_t i) {
    auto job = std::move(handed.at(i));
    handed.at(i) = nullptr;
    job({});
  }
};

TEST(CallGate, RunsAtMostItsBoundAndStartsTheWaitingInTurn) {
  HeldTurns pool;
  auto gate = std::make_shared<Gate>(2, drop_waiting_calls, pool.start());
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
  HeldTurns pool;
  auto gate = std::make_shared<Gate>(1, drop_waiting_calls, pool.start());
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
  HeldTurns pool;
  auto gate = std::make_shared<Gate>(1, drop_waiting_calls, pool.start());
  gate->submit([](std::stop_token) {});
  pool.handed.clear();  // a pool that shut down drops what it was handed
  EXPECT_EQ(gate->running(), 0u);
  bool ran = false;
  gate->submit([&](std::stop_token) { ran = true; });
  ASSERT_EQ(pool.handed.size(), 1u);
  pool.run(0);
  EXPECT_TRUE(ran);
}

TEST(CallGate, ALaneRunsAtMostItsShareAndAFreedPlaceGoesToTheLaneRunningFewest) {
  HeldTurns pool;
  // Four places, at most three of them one lane's.
  auto gate = std::make_shared<Gate>(4, drop_waiting_calls, pool.start(), 3);
  auto a = gate->lane(), b = gate->lane(), c = gate->lane();
  std::vector<std::string> ran;
  auto job = [&ran](std::string name) { return [&ran, name](std::stop_token) { ran.push_back(name); }; };
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(gate->submit(*a, job("a" + std::to_string(i))));
  // Lane a's backlog leaves one place free: another lane's task starts at once.
  EXPECT_EQ(pool.handed.size(), 3u);
  EXPECT_EQ(gate->waiting(), 3u);
  ASSERT_TRUE(gate->submit(*b, job("b0")));
  EXPECT_EQ(pool.handed.size(), 4u);
  ASSERT_TRUE(gate->submit(*b, job("b1")));
  ASSERT_TRUE(gate->submit(*c, job("c0")));
  EXPECT_EQ(gate->waiting(), 5u);
  // A place of a's goes to c, which runs none, though a and b waited longer;
  // the next to b, running one as a runs two; then a's turn comes back.
  pool.run(0);
  ASSERT_EQ(pool.handed.size(), 5u);
  pool.run(4);
  pool.run(1);
  ASSERT_EQ(pool.handed.size(), 7u);
  pool.run(5);
  pool.run(6);
  EXPECT_EQ(ran, (std::vector<std::string>{"a0", "c0", "a1", "b1", "a3"}));
  // Each lane's own tasks started in the order they came; what is left
  // ends with nothing more to start.
  for (std::size_t i = 0; i < pool.handed.size(); ++i)
    if (pool.handed[i]) pool.run(i);
  EXPECT_EQ(ran, (std::vector<std::string>{"a0", "c0", "a1", "b1", "a3", "a2", "b0", "a4", "a5"}));
  EXPECT_EQ(gate->running(), 0u);
  EXPECT_EQ(gate->waiting(), 0u);
}

using AtStop = GatePolicy::AtStop;
using Turns = GatePolicy::Turns;
using OnDestroy = GatePolicy::OnDestroy;

// Three tasks through a gate of one place, the gate then stopped or let go,
// and every turn handed to the starter run, in order, until none is left.
struct GatePolicyRow {
  const char* name;
  GatePolicy policy;
  bool destroy;  // let the gate go, else stop() it and keep it
  std::size_t turns;
  const char* ran;  // in the order run; "!" where the task saw its stop
};

const GatePolicyRow gate_policy_rows[] = {
    {"the window's, gone", answer_every_task, true, 1, "a! b! c!"},
    {"the window's, stopped", answer_every_task, false, 1, "a! b! c!"},
    {"the calls', gone", drop_waiting_calls, true, 3, "a b c"},
    {"the calls', stopped", drop_waiting_calls, false, 1, "a!"},
    {"dropping, draining, gone", {AtStop::drop_waiting, Turns::drain_on_one_thread, OnDestroy::stop}, true, 1, "a!"},
    {"answering, turn each, gone", {AtStop::run_waiting, Turns::start_each, OnDestroy::stop}, true, 3, "a! b! c!"},
    {"answering, turn each, stopped", {AtStop::run_waiting, Turns::start_each, OnDestroy::go_on}, false, 3, "a! b! c!"},
    {"answering, draining, left", {AtStop::run_waiting, Turns::drain_on_one_thread, OnDestroy::go_on}, true, 1, "a b c"},
    {"dropping, draining, stopped", {AtStop::drop_waiting, Turns::drain_on_one_thread, OnDestroy::go_on}, false, 1, "a!"},
};

TEST(GatePolicy, DecidesWhatRunsAfterTheEndAndOnWhichTurns) {
  for (const auto& row : gate_policy_rows) {
    SCOPED_TRACE(row.name);
    HeldTurns pool;
    std::string ran;
    std::optional<Gate> gate(std::in_place, 1, row.policy, pool.start());
    for (const char* name : {"a", "b", "c"})
      ASSERT_TRUE(gate->submit([&ran, name](std::stop_token stop) {
        ran += (ran.empty() ? "" : " ") + std::string(name) + (stop.stop_requested() ? "!" : "");
      }));
    if (row.destroy)
      gate.reset();
    else
      gate->stop();
    for (std::size_t i = 0; i < pool.handed.size(); ++i) pool.run(i);
    EXPECT_EQ(pool.handed.size(), row.turns);
    EXPECT_EQ(ran, row.ran);
    if (gate) {
      EXPECT_EQ(gate->running(), 0u);
      EXPECT_EQ(gate->waiting(), 0u);
      EXPECT_FALSE(gate->submit([](std::stop_token) { ADD_FAILURE() << "a stopped gate ran a task"; }));
    }
  }
}

TEST(GatePolicy, ARefusedTurnIsARefusedSubmitAndAFaultEndsOnlyItsTask) {
  for (const auto turns : {Turns::drain_on_one_thread, Turns::start_each}) {
    SCOPED_TRACE(turns == Turns::start_each ? "a turn each" : "draining");
    const GatePolicy policy{.turns = turns};
    bool open = true;
    HeldTurns pool;
    Gate gate(1, policy, [&](Task turn) { return open ? pool.start()(std::move(turn)) : false; });
    std::vector<std::string> ran;
    ASSERT_TRUE(gate.submit([&](std::stop_token) {
      ran.push_back("a");
      throw std::runtime_error("a fails");
    }));
    ASSERT_TRUE(gate.submit([&](std::stop_token) { ran.push_back("b"); }));
    if (turns == Turns::drain_on_one_thread) {
      pool.run(0);  // the fault is logged, and the drain goes on
    } else {
      // The fault is the starter's to meet; the place still passes on.
      EXPECT_THROW(pool.run(0), std::runtime_error);
      pool.run(1);
    }
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(gate.running(), 0u);
    open = false;
    EXPECT_FALSE(gate.submit([](std::stop_token) { ADD_FAILURE() << "a refused task ran"; }));
    EXPECT_EQ(gate.running(), 0u);  // the refused turn gave its place back
    open = true;
    bool later = false;
    ASSERT_TRUE(gate.submit([&](std::stop_token) { later = true; }));
    pool.run(pool.handed.size() - 1);
    EXPECT_TRUE(later);
  }
}

// A turn that ends starts the next waiting task from its destructor: when
// there is no room to start it, the task is dropped and its place given
// back, and the process goes on.
TEST(GatePolicy, NoRoomToStartTheNextTurnDropsItAndKeepsThePlace) {
  HeldTurns pool;
  bool room = true;
  Gate gate(1, drop_waiting_calls, [&](Task turn) {
    if (!room) throw std::bad_alloc();
    return pool.start()(std::move(turn));
  });
  ASSERT_TRUE(gate.submit([](std::stop_token) {}));
  ASSERT_TRUE(gate.submit([](std::stop_token) { ADD_FAILURE() << "a task with no room to start ran"; }));
  room = false;
  pool.run(0);
  EXPECT_EQ(gate.running(), 0u);
  EXPECT_EQ(gate.waiting(), 0u);
  room = true;
  bool later = false;
  ASSERT_TRUE(gate.submit([&](std::stop_token) { later = true; }));
  pool.run(pool.handed.size() - 1);
  EXPECT_TRUE(later);
}

}  // namespace
}  // namespace plovern_lib::tasks
