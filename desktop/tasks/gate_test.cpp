#include "desktop/tasks/gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace plovern_lib::tasks {
namespace {

using AtStop = GatePolicy::AtStop;
using Turns = GatePolicy::Turns;
using OnDestroy = GatePolicy::OnDestroy;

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
  // Every job not run yet, those handed meanwhile too, in the order handed.
  void run_rest() {
    for (std::size_t i = 0; i < handed.size(); ++i)
      if (handed[i]) run(i);
  }
};

// The names of tasks in the order they ran.
struct RunLog {
  std::vector<std::string> names;
  Task job(std::string name) {
    return [this, name = std::move(name)](std::stop_token) { names.push_back(name); };
  }
  // Tasks `prefix`0, `prefix`1, ... on the lane.
  void submit(Gate& gate, Gate::Lane& lane, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) EXPECT_TRUE(gate.submit(lane, job(prefix + std::to_string(i))));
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

// The MCP clients' gate: each lane gets its fair share of the places.
constexpr GatePolicy fair_calls = [] {
  GatePolicy policy = drop_waiting_calls;
  policy.lanes = GatePolicy::Lanes::fair_shares;
  return policy;
}();

TEST(CallGate, ALaneRunsAtMostItsShareAndAFreedPlaceGoesToTheLaneRunningFewest) {
  HeldTurns pool;
  auto gate = std::make_shared<Gate>(4, fair_calls, pool.start());
  auto a = gate->lane(), b = gate->lane(), c = gate->lane(), d = gate->lane();
  RunLog ran;
  // Alone, a runs half the places (4 / 2); b's share with a is 1 (4 / 3),
  // c's 1; the gate is then full and d waits.
  ran.submit(*gate, *a, "a", 4);
  EXPECT_EQ(gate->running(*a), 2u);
  ran.submit(*gate, *b, "b", 2);
  ran.submit(*gate, *c, "c", 2);
  ran.submit(*gate, *d, "d", 1);
  EXPECT_EQ(pool.handed.size(), 4u);  // a0 a1 b0 c0
  EXPECT_EQ(gate->waiting(), 5u);
  // Four at work, a share of one: a's freed place goes to d, which runs
  // none, though a, b and c waited longer.
  pool.run(0);
  ASSERT_EQ(pool.handed.size(), 5u);
  EXPECT_EQ(gate->running(*d), 1u);
  pool.run(2);  // b0's place goes back to b, running none now
  ASSERT_EQ(pool.handed.size(), 6u);
  // d leaves work, and three lanes each at their share of one leave the
  // freed place to a lane coming to work.
  pool.run(4);
  EXPECT_EQ(pool.handed.size(), 6u);
  EXPECT_EQ(gate->running(), 3u);
  pool.run(1);
  pool.run(3);
  ASSERT_EQ(pool.handed.size(), 8u);
  EXPECT_EQ(ran.names, (std::vector<std::string>{"a0", "b0", "d0", "a1", "c0"}));
  // Each lane's own tasks started in the order they came; what is left
  // ends with nothing more to start.
  pool.run_rest();
  EXPECT_EQ(ran.names, (std::vector<std::string>{"a0", "b0", "d0", "a1", "c0", "b1", "a2", "c1", "a3"}));
  EXPECT_EQ(gate->running(), 0u);
  EXPECT_EQ(gate->waiting(), 0u);
}

// Busy lanes, each of which came to work before any piled up a backlog,
// run their shares of 16 places; a lane coming to work then starts a task
// at once while fewer than 16 lanes are at work.
struct ShareRow {
  std::size_t busy;
  std::size_t each_runs;  // each of the first 16 busy lanes; the others none
  bool newcomer_starts;
};

const ShareRow share_rows[] = {
    {1, 8, true}, {2, 5, true}, {3, 4, true}, {15, 1, true}, {16, 1, false}, {20, 1, false},
};

TEST(FairShares, ANewLaneStartsAtOnceWhileFewerLanesThanPlacesAreAtWork) {
  constexpr std::size_t places = 16, backlog = 30;
  for (const auto& row : share_rows) {
    SCOPED_TRACE(::testing::Message() << row.busy << " busy lanes");
    HeldTurns pool;
    Gate gate(places, fair_calls, pool.start());
    std::vector<std::shared_ptr<Gate::Lane>> busy;
    for (std::size_t i = 0; i < row.busy; ++i) busy.push_back(gate.lane());
    for (auto& lane : busy) ASSERT_TRUE(gate.submit(*lane, [](std::stop_token) {}));
    for (auto& lane : busy)
      for (std::size_t i = 0; i < backlog; ++i) ASSERT_TRUE(gate.submit(*lane, [](std::stop_token) {}));
    std::size_t total = 0;
    for (std::size_t i = 0; i < busy.size(); ++i) {
      const std::size_t expected = i < places ? row.each_runs : 0;
      EXPECT_EQ(gate.running(*busy[i]), expected) << "lane " << i;
      EXPECT_EQ(gate.waiting(*busy[i]), backlog + 1 - expected) << "lane " << i;
      total += expected;
    }
    EXPECT_EQ(gate.running(), total);
    EXPECT_EQ(pool.handed.size(), total);
    auto newcomer = gate.lane();
    ASSERT_TRUE(gate.submit(*newcomer, [](std::stop_token) {}));
    EXPECT_EQ(gate.running(*newcomer), row.newcomer_starts ? 1u : 0u);
    EXPECT_EQ(gate.running(), total + (row.newcomer_starts ? 1 : 0));
  }
}

// Lets the lanes of several tests run on real threads: a task stays
// running until the test lets its lane go (or its stop fires), and the test
// waits for the starts it expects.
class LaneBoard {
 public:
  Task task(std::string lane) {
    return [this, lane = std::move(lane)](std::stop_token stop) {
      std::unique_lock hold(mutex_);
      ++started_[lane];
      changed_.notify_all();
      changed_.wait(hold, stop, [&] { return let_go_.contains(lane); });
    };
  }
  void let_go(const std::string& lane) {
    {
      std::lock_guard hold(mutex_);
      let_go_.insert(lane);
    }
    changed_.notify_all();
  }
  // False when they have not started within a generous while.
  bool wait_started(const std::string& lane, int count) {
    std::unique_lock hold(mutex_);
    return changed_.wait_for(hold, std::chrono::seconds(60), [&] { return started_[lane] >= count; });
  }
  int started(const std::string& lane) {
    std::lock_guard hold(mutex_);
    return started_[lane];
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::map<std::string, int> started_;
  std::set<std::string> let_go_;
};

TEST(FairShares, ALaneLeavingWorkStartsAllTheWaitingTheGrownSharesAllow) {
  for (const auto turns : {Turns::start_each, Turns::drain_on_one_thread}) {
    SCOPED_TRACE(turns == Turns::start_each ? "a turn each" : "draining");
    LaneBoard board;
    Pool pool;
    Gate gate(16, {.at_stop = AtStop::drop_waiting, .turns = turns, .lanes = GatePolicy::Lanes::fair_shares},
              [&pool](Task turn) { return pool.submit(std::move(turn)); });
    auto a = gate.lane(), b = gate.lane();
    ASSERT_TRUE(gate.submit(*a, board.task("a")));
    ASSERT_TRUE(gate.submit(*b, board.task("b")));
    for (int i = 0; i < 39; ++i) ASSERT_TRUE(gate.submit(*a, board.task("a")));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(gate.submit(*b, board.task("b")));
    // Two at work: a share of 16 / 3 each.
    ASSERT_TRUE(board.wait_started("a", 5));
    ASSERT_TRUE(board.wait_started("b", 5));
    EXPECT_EQ(gate.running(*a), 5u);
    EXPECT_EQ(gate.running(), 10u);
    // b's last end leaves a alone at work, its share 16 / 2: three of its
    // waiting tasks start on that one end.
    board.let_go("b");
    ASSERT_TRUE(board.wait_started("a", 8));
    EXPECT_EQ(gate.running(*b), 0u);
    EXPECT_EQ(gate.running(*a), 8u);
    EXPECT_EQ(gate.waiting(*a), 32u);
    EXPECT_EQ(gate.running(), 8u);
    EXPECT_EQ(board.started("a"), 8);
  }
}

// Calls back when it goes; a moved-from one stays quiet.
struct OnGoing {
  std::function<void()> call;
  explicit OnGoing(std::function<void()> c) : call(std::move(c)) {}
  OnGoing(OnGoing&& other) noexcept : call(std::exchange(other.call, nullptr)) {}
  OnGoing& operator=(OnGoing&&) = delete;
  ~OnGoing() {
    if (call) call();
  }
};

TEST(FairShares, DroppingALaneDropsOnlyItsWaitingTasksAtOnceAndRefusesItsLaterOnes) {
  HeldTurns pool;
  Gate gate(4, fair_calls, pool.start());
  auto a = gate.lane(), b = gate.lane();
  RunLog ran;
  ran.submit(gate, *a, "a", 2);
  std::vector<std::weak_ptr<int>> held;
  for (int i = 0; i < 3; ++i) {
    auto marker = std::make_shared<int>(i);
    held.push_back(marker);
    ASSERT_TRUE(gate.submit(*a, [marker](std::stop_token) { ADD_FAILURE() << "a dropped task ran"; }));
  }
  // What a dropped task holds may call back into the gate as it goes.
  std::optional<std::size_t> seen_waiting;
  ASSERT_TRUE(gate.submit(*a, [going = OnGoing{[&] { seen_waiting = gate.waiting(); }}](std::stop_token) {
    ADD_FAILURE() << "a dropped task ran";
  }));
  ran.submit(gate, *b, "b", 3);
  ASSERT_EQ(pool.handed.size(), 3u);  // a0 a1 b0
  EXPECT_EQ(gate.waiting(), 6u);

  EXPECT_EQ(gate.drop(*a), 4u);
  for (const auto& marker : held) EXPECT_TRUE(marker.expired());  // what they held went at once
  EXPECT_EQ(seen_waiting, 2u);
  EXPECT_EQ(gate.waiting(), 2u);    // b's still wait
  EXPECT_EQ(gate.running(*a), 2u);  // a's running go on
  auto refused = std::make_shared<int>(0);
  std::weak_ptr<int> refused_held = refused;
  EXPECT_FALSE(gate.submit(*a, [refused = std::move(refused)](std::stop_token) { ADD_FAILURE() << "ran"; }));
  EXPECT_TRUE(refused_held.expired());
  EXPECT_EQ(gate.drop(*a), 0u);

  // a's running tasks end as ever; once a leaves work b's share grows to
  // two, and only then does b1 start.
  pool.run(0);
  EXPECT_EQ(pool.handed.size(), 3u);
  pool.run(1);
  ASSERT_EQ(pool.handed.size(), 4u);
  EXPECT_EQ(gate.running(*b), 2u);
  pool.run_rest();
  EXPECT_EQ(ran.names, (std::vector<std::string>{"a0", "a1", "b0", "b1", "b2"}));
  EXPECT_EQ(gate.running(), 0u);
  EXPECT_EQ(gate.waiting(), 0u);
}

TEST(FairShares, AHeldLaneStartsNoneOfItsWaitingTasksUntilLetGo) {
  HeldTurns pool;
  Gate gate(8, fair_calls, pool.start());
  auto a = gate.lane(), b = gate.lane();
  RunLog ran;
  ran.submit(gate, *a, "a", 6);
  ran.submit(gate, *b, "b", 4);
  ASSERT_EQ(pool.handed.size(), 6u);  // a0..a3 alone (8 / 2), then b0 b1 (8 / 3)

  gate.hold(*a, true);
  // Its running tasks go on; their places go to none of its waiting ones.
  for (std::size_t i = 0; i < 3; ++i) pool.run(i);
  EXPECT_EQ(pool.handed.size(), 6u);
  EXPECT_EQ(gate.waiting(*a), 2u);
  // Held with nothing running, a is not at work: b's share grows to four.
  pool.run(3);
  ASSERT_EQ(pool.handed.size(), 8u);
  EXPECT_EQ(gate.running(*b), 4u);
  // A held lane's new task waits too, with places free.
  ASSERT_TRUE(gate.submit(*a, ran.job("a6")));
  EXPECT_EQ(gate.running(*a), 0u);
  EXPECT_EQ(gate.waiting(*a), 3u);

  // Let go, a is at work again, its share two (8 / 3): two start at once.
  gate.hold(*a, false);
  ASSERT_EQ(pool.handed.size(), 10u);
  EXPECT_EQ(gate.running(*a), 2u);
  EXPECT_EQ(gate.waiting(*a), 1u);
  pool.run_rest();
  EXPECT_EQ(ran.names,
            (std::vector<std::string>{"a0", "a1", "a2", "a3", "b0", "b1", "b2", "b3", "a4", "a5", "a6"}));
  EXPECT_EQ(gate.running(), 0u);
  EXPECT_EQ(gate.waiting(), 0u);
}

// The window's gate shares nothing: one lane of plain submits takes every
// place, on real threads.
TEST(FairShares, AGateWithoutSharesRunsAllItsPlacesForOneLane) {
  LaneBoard board;
  Pool pool;
  Gate gate(4, pool);
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(gate.submit(board.task("window")));
  ASSERT_TRUE(board.wait_started("window", 4));
  EXPECT_EQ(gate.running(), 4u);
  EXPECT_EQ(gate.waiting(), 6u);
  board.let_go("window");
  ASSERT_TRUE(board.wait_started("window", 10));
}

// Three tasks through a gate of one place, the gate then stopped or let go,
// and every turn handed to the starter run, in order, until none is left.
struct GatePolicyRow {
  const char* name;
  GatePolicy policy;
  bool destroy;  // let the gate go, else stop() it and keep it
  std::size_t turns;
  const char* ran;  // in the order run; "!" where the task saw its stop
};

// clang-format off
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
// clang-format on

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
