#include "desktop/tasks/gate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "testing/eventually.h"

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

// The MCP clients' gate, driven directly: 16 places shared by the lanes.
constexpr std::size_t places = 16;

TEST(FairShares, AFreedPlaceGoesToTheLaneRunningFewestAndEachLaneKeepsItsOrder) {
  HeldTurns pool;
  Gate gate(4, shared_calls, pool.start());
  auto a = gate.lane(), b = gate.lane(), c = gate.lane();
  RunLog ran;
  // Alone, a takes all but the last place, which b, running none, takes;
  // c, running none with fewer lanes than places at work, starts past them.
  ran.submit(gate, *a, "a", 5);
  ran.submit(gate, *b, "b", 3);
  ran.submit(gate, *c, "c", 2);
  ASSERT_EQ(pool.handed.size(), 5u);  // a0 a1 a2 b0 c0
  EXPECT_EQ(gate.running(*a), 3u);
  EXPECT_EQ(gate.running(*c), 1u);
  EXPECT_EQ(gate.waiting(), 5u);
  // Past the limit a freed place starts nothing; back at it, the last free
  // place waits for a lane with nothing running.
  pool.run(0);
  pool.run(1);
  EXPECT_EQ(pool.handed.size(), 5u);
  EXPECT_EQ(gate.running(), 3u);
  // Each freed place then goes to the lane running fewest, though others
  // waited longer: c (none), then a, then b; and with a and b each running
  // one, to the one whose last task ended longest ago, a. The last place
  // stays kept.
  const std::pair<std::size_t, Gate::Lane*> ends[] = {{4, c.get()}, {2, a.get()}, {3, b.get()}, {5, a.get()}};
  for (const auto& [turn, taker] : ends) {
    SCOPED_TRACE(::testing::Message() << "turn " << turn);
    const std::size_t waited = gate.waiting(*taker);
    pool.run(turn);
    EXPECT_EQ(gate.waiting(*taker), waited - 1);
    EXPECT_EQ(gate.running(), 3u);
  }
  EXPECT_EQ(ran.names, (std::vector<std::string>{"a0", "a1", "c0", "a2", "b0", "c1"}));
  pool.run_rest();
  EXPECT_EQ(ran.names,
            (std::vector<std::string>{"a0", "a1", "c0", "a2", "b0", "c1", "a3", "b1", "a4", "b2"}));
  EXPECT_EQ(gate.running(), 0u);
  EXPECT_EQ(gate.waiting(), 0u);
}

// Busy lanes whose 40 tasks each never end, arriving one after another (each
// once the earlier ones hold their places) or their tasks interleaved; then
// a lane with nothing running submits.
enum class Arrival { one_after_another, interleaved };
struct ArrivalRow {
  std::size_t busy;
  Arrival arrival;
  bool newcomer_starts;  // while fewer lanes than places are at work
};

constexpr auto after = Arrival::one_after_another, mixed = Arrival::interleaved;
const ArrivalRow arrival_rows[] = {
    {1, after, true},  {2, after, true},   {3, after, true},   {4, after, true},   {5, after, true},
    {8, after, true},  {15, after, true},  {16, after, false}, {20, after, false}, {4, mixed, true},
    {15, mixed, true}, {16, mixed, false}, {20, mixed, false},
};

TEST(FairShares, ANewLaneStartsAtOnceWhileFewerLanesThanPlacesAreAtWorkHoweverTheBusyCame) {
  constexpr std::size_t backlog = 40;
  for (const auto& row : arrival_rows) {
    SCOPED_TRACE(::testing::Message() << row.busy << " busy lanes, "
                                      << (row.arrival == after ? "one after another" : "interleaved"));
    HeldTurns pool;
    Gate gate(places, shared_calls, pool.start());
    std::vector<std::shared_ptr<Gate::Lane>> busy;
    for (std::size_t i = 0; i < row.busy; ++i) busy.push_back(gate.lane());
    const auto submit = [&](Gate::Lane& lane) { ASSERT_TRUE(gate.submit(lane, [](std::stop_token) {})); };
    if (row.arrival == after) {
      for (auto& lane : busy)
        for (std::size_t i = 0; i < backlog; ++i) submit(*lane);
    } else {
      for (std::size_t i = 0; i < backlog; ++i)
        for (auto& lane : busy) submit(*lane);
    }
    // Every place is taken or kept, and every busy lane has tasks waiting.
    EXPECT_GE(gate.running(), places - 1);
    for (auto& lane : busy) EXPECT_GT(gate.waiting(*lane), 0u);
    const std::size_t before = gate.running();
    auto newcomer = gate.lane();
    submit(*newcomer);
    submit(*newcomer);
    EXPECT_EQ(gate.running(*newcomer), row.newcomer_starts ? 1u : 0u);
    EXPECT_EQ(gate.running(), before + (row.newcomer_starts ? 1 : 0));
    EXPECT_EQ(pool.handed.size(), gate.running());
    // Past the places only a lane's first task starts, and they stay below
    // twice the places whatever comes.
    EXPECT_EQ(gate.waiting(*newcomer), row.newcomer_starts ? 1u : 2u);
    EXPECT_LT(gate.running(), 2 * places);
    if (!row.newcomer_starts) {
      // Busy tasks end, oldest first. The first place freed (once what ran
      // past the limit has gone) goes to the lane running none that has
      // waited longest: the newcomer, but for busy lanes that came before
      // it and never had a place; not to the busy lane whose task just
      // ended.
      std::shared_ptr<Gate::Lane> unserved = newcomer;
      for (auto& lane : busy)
        if (gate.running(*lane) == 0) {
          unserved = lane;
          break;
        }
      const std::size_t handed = pool.handed.size();
      for (std::size_t i = 0; i < handed && pool.handed.size() == handed; ++i) pool.run(i);
      ASSERT_EQ(pool.handed.size(), handed + 1);
      EXPECT_EQ(gate.running(*unserved), 1u);
    }
    gate.stop();  // nothing more starts as the held turns go
  }
}

// Two busy lanes hold every place; beside them lanes whose rule holds their
// tasks back (their clients leave answers unread) wait with none running.
// They are not at work: a new lane still starts at once past the places,
// and so does each one after it while fewer lanes than places run. Once let
// go, the held lanes take the places freed in the order they came, then the
// new lane that found none.
TEST(FairShares, LanesTheirRuleHoldsBackKeepNoNewLaneFromStartingAtOnce) {
  for (const std::size_t held_count : {13u, 14u, 20u, 40u}) {
    SCOPED_TRACE(::testing::Message() << held_count << " held lanes");
    HeldTurns pool;
    Gate gate(places, shared_calls, pool.start());
    const auto submit = [&](Gate::Lane& lane, std::size_t kind = 0) {
      ASSERT_TRUE(gate.submit(
          lane, [](std::stop_token) {}, kind));
    };
    auto a = gate.lane(), b = gate.lane();
    for (int i = 0; i < 40; ++i) submit(*a);
    for (int i = 0; i < 40; ++i) submit(*b);
    ASSERT_EQ(gate.running(), places);
    bool let_go = false;
    std::vector<std::shared_ptr<Gate::Lane>> held;
    for (std::size_t h = 0; h < held_count; ++h) {
      held.push_back(gate.lane({.may_start = [&] { return let_go; }, .most_running = {4, 4}}));
      submit(*held.back(), 0);
      submit(*held.back(), 1);
    }
    EXPECT_EQ(gate.running(), places);
    // One past the places for each new lane, the held ones aside: 14 beside
    // the two busy ones, so at most 16 + (lanes at work - 1) run.
    std::vector<std::shared_ptr<Gate::Lane>> fresh;
    for (std::size_t n = 1; n <= places - 2; ++n) {
      fresh.push_back(gate.lane());
      submit(*fresh.back());
      EXPECT_EQ(gate.running(*fresh.back()), 1u) << "new lane " << n;
    }
    EXPECT_EQ(gate.running(), places + fresh.size());
    fresh.push_back(gate.lane());
    submit(*fresh.back());
    EXPECT_EQ(gate.running(*fresh.back()), 0u);
    for (auto& lane : held) EXPECT_EQ(gate.running(*lane), 0u);
    // Let go, with more lanes than places now at work, nothing more starts
    // past the places; then each place freed goes to the held lane that
    // came first.
    let_go = true;
    gate.admit();
    const std::size_t most = gate.running();
    EXPECT_EQ(most, places + fresh.size() - 1);
    std::vector<std::size_t> order;
    std::vector<bool> seen(held.size(), false);
    std::size_t ended = 0;
    for (; order.size() < held.size() && ended < pool.handed.size(); ++ended) {
      pool.run(ended);
      for (std::size_t h = 0; h < held.size(); ++h)
        if (!seen[h] && gate.running(*held[h]) > 0) {
          seen[h] = true;
          order.push_back(h);
        }
      EXPECT_LE(gate.running(), most);
    }
    std::vector<std::size_t> came(held.size());
    std::iota(came.begin(), came.end(), std::size_t{0});
    EXPECT_EQ(order, came);
    EXPECT_EQ(gate.running(*fresh.back()), 0u);
    if (ended < pool.handed.size()) pool.run(ended);
    EXPECT_EQ(gate.running(*fresh.back()), 1u);
    gate.stop();
  }
}

// Busy lanes each running one task that holds its place and with a second
// waiting, the places all taken; newcomers with one task each keep coming,
// `newcomers` before each end, and the tasks end oldest first. A freed place
// goes to the lane running none that has waited longest: since its task
// ended, or since it came. So the newcomers never shut out a busy lane, and
// a newcomer takes the first place freed after it came unless a lane waited
// before it.
struct StreamRow {
  std::size_t busy, newcomers;
};
const StreamRow stream_rows[] = {{16, 1}, {16, 2}, {20, 1}};

TEST(FairShares, AStreamOfNewcomersNeverShutsOutTheLanesThatWaitedBeforeThem) {
  constexpr std::size_t ends = 120;
  for (const auto& row : stream_rows) {
    SCOPED_TRACE(::testing::Message() << row.busy << " busy lanes, " << row.newcomers << " newcomers an end");
    HeldTurns pool;
    Gate gate(places, shared_calls, pool.start());
    std::vector<std::shared_ptr<Gate::Lane>> lanes;
    const auto submit = [&](std::size_t lane) { return gate.submit(*lanes[lane], [](std::stop_token) {}); };
    // Each busy lane's first task, then each one's second.
    for (std::size_t b = 0; b < row.busy; ++b) lanes.push_back(gate.lane());
    for (int round = 0; round < 2; ++round)
      for (std::size_t b = 0; b < row.busy; ++b) ASSERT_TRUE(submit(b));
    ASSERT_EQ(pool.handed.size(), places);
    // The lane of each task handed, in the order handed, and the lanes
    // running none that wait, in the order they began to: first the busy
    // lanes that found no place.
    std::vector<std::size_t> lane_of_turn;
    for (std::size_t b = 0; b < places; ++b) lane_of_turn.push_back(b);
    std::deque<std::size_t> expected;
    for (std::size_t b = places; b < row.busy; ++b) expected.push_back(b);
    std::set<std::size_t> ended_once;
    for (std::size_t end = 0; end < ends; ++end) {
      SCOPED_TRACE(::testing::Message() << "end " << end);
      for (std::size_t n = 0; n < row.newcomers; ++n) {
        lanes.push_back(gate.lane());
        ASSERT_TRUE(submit(lanes.size() - 1));
        expected.push_back(lanes.size() - 1);
      }
      // Every place is still taken.
      ASSERT_EQ(pool.handed.size(), places + end);
      // A busy lane waits for its second task from its first one's end.
      const std::size_t ending = lane_of_turn.at(end);
      if (ending < row.busy && ended_once.insert(ending).second) expected.push_back(ending);
      // The place goes to the lane that has waited longest.
      const std::size_t taker = expected.front();
      expected.pop_front();
      const std::size_t waited = gate.waiting(*lanes[taker]);
      pool.run(end);
      ASSERT_EQ(pool.handed.size(), places + end + 1);
      ASSERT_EQ(gate.waiting(*lanes[taker]), waited - 1) << "lane " << taker;
      ASSERT_EQ(gate.running(*lanes[taker]), 1u) << "lane " << taker;
      lane_of_turn.push_back(taker);
    }
    // Every busy lane had its second task started.
    for (std::size_t b = 0; b < row.busy; ++b) EXPECT_EQ(gate.waiting(*lanes[b]), 0u) << "busy lane " << b;
    gate.stop();
  }
}

// A lane of two kinds, the second at most two at once, whose rule the test
// opens and shuts; another lane beside it.
TEST(FairShares, ATaskWaitsOnlyForItsOwnKindsBoundAndItsLanesRule) {
  HeldTurns pool;
  Gate gate(places, shared_calls, pool.start());
  bool open = true;
  auto a = gate.lane({.may_start = [&] { return open; }, .most_running = {LaneRule::unbounded, 2}});
  auto b = gate.lane();
  RunLog ran;
  constexpr std::size_t records = 0, lists = 1;
  const std::pair<const char*, std::size_t> came[] = {{"L1", lists},   {"L2", lists}, {"L3", lists},
                                                      {"R1", records}, {"L4", lists}, {"R2", records}};
  for (const auto& [name, kind] : came) ASSERT_TRUE(gate.submit(*a, ran.job(name), kind));
  // Two lists start, and the records beside them: L1 L2 R1 R2.
  ASSERT_EQ(pool.handed.size(), 4u);
  EXPECT_EQ(gate.waiting(*a), 2u);
  // A record's end frees no list's place; a list's end does, for the list
  // that came first.
  pool.run(2);
  EXPECT_EQ(pool.handed.size(), 4u);
  pool.run(0);
  ASSERT_EQ(pool.handed.size(), 5u);  // L3
  // While the rule says wait, nothing of the lane starts, whatever its kind
  // and however many places are free; the other lane's task still does.
  open = false;
  pool.run(1);
  ASSERT_TRUE(gate.submit(*a, ran.job("R3"), records));
  EXPECT_EQ(pool.handed.size(), 5u);
  ASSERT_TRUE(gate.submit(*b, ran.job("B1")));
  ASSERT_EQ(pool.handed.size(), 6u);
  // Let start again, the lane's waiting tasks start in the order they came.
  open = true;
  gate.admit();
  ASSERT_EQ(pool.handed.size(), 8u);  // L4 R3
  EXPECT_EQ(gate.waiting(*a), 0u);
  pool.run_rest();
  EXPECT_EQ(ran.names, (std::vector<std::string>{"R1", "L1", "L2", "R2", "L3", "B1", "L4", "R3"}));
  EXPECT_EQ(gate.running(), 0u);
}

// Busy lanes with 1,000 waiting tasks each, arriving one after another, and
// then their tasks ended one by one, oldest first: once the places taken
// past the limit are back, 15 or 16 places are at work after every end. One
// place may idle, kept for a lane with nothing running, so a lone busy lane
// runs all the places but that one, not just its share.
TEST(FairShares, NoPlaceIdlesWhileTasksWaitBeyondTheOneKeptForANewLane) {
  constexpr std::size_t backlog = 1000, ends = 400;
  for (std::size_t busy = 1; busy < places; ++busy) {
    SCOPED_TRACE(::testing::Message() << busy << " busy lanes");
    HeldTurns pool;
    Gate gate(places, shared_calls, pool.start());
    std::vector<std::shared_ptr<Gate::Lane>> lanes;
    // Each lane's task numbers in the order they ran.
    std::vector<std::vector<std::size_t>> ran(busy);
    for (std::size_t l = 0; l < busy; ++l) {
      lanes.push_back(gate.lane());
      for (std::size_t i = 0; i < backlog; ++i)
        ASSERT_TRUE(gate.submit(*lanes[l], [&ran, l, i](std::stop_token) { ran[l].push_back(i); }));
    }
    std::size_t fewest = gate.running(), most = 0;
    for (std::size_t end = 0; end < ends; ++end) {
      pool.run(end);
      fewest = std::min(fewest, gate.running());
      if (end >= places) most = std::max(most, gate.running());
    }
    EXPECT_GE(fewest, places - 1);
    EXPECT_LE(most, places);
    if (busy == 1) {
      EXPECT_EQ(gate.running(), places - 1);
    }
    // The places went to the lanes running fewest: they run alike.
    std::size_t least_of_lane = places, most_of_lane = 0;
    for (auto& lane : lanes) {
      least_of_lane = std::min(least_of_lane, gate.running(*lane));
      most_of_lane = std::max(most_of_lane, gate.running(*lane));
    }
    EXPECT_LE(most_of_lane - least_of_lane, 1u);
    // Each lane's tasks started, and so ran, in the order they came.
    for (std::size_t l = 0; l < busy; ++l)
      for (std::size_t i = 0; i < ran[l].size(); ++i) ASSERT_EQ(ran[l][i], i) << "lane " << l;
    gate.stop();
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

TEST(FairShares, ALaneLeavingWorkLeavesItsPlacesToTheWaitingAllButTheOneKept) {
  for (const auto turns : {Turns::start_each, Turns::drain_on_one_thread}) {
    SCOPED_TRACE(turns == Turns::start_each ? "a turn each" : "draining");
    LaneBoard board;
    Pool pool;
    GatePolicy policy = shared_calls;
    policy.turns = turns;
    Gate gate(places, policy, [&pool](Task turn) { return pool.submit(std::move(turn)); });
    auto a = gate.lane(), b = gate.lane();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(gate.submit(*a, board.task("a")));
    ASSERT_TRUE(board.wait_started("a", 15));
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(gate.submit(*b, board.task("b")));
    ASSERT_TRUE(board.wait_started("b", 1));
    EXPECT_EQ(gate.running(), places);
    // a's tasks end as they start, each freed place going to the lane
    // running fewer, until b, alone at work, runs all but the kept place.
    board.let_go("a");
    ASSERT_TRUE(board.wait_started("a", 40));
    ASSERT_TRUE(board.wait_started("b", 15));
    ASSERT_TRUE(testing::eventually([&] { return gate.running(*a) == 0; }));
    EXPECT_EQ(gate.running(*b), 15u);
    EXPECT_EQ(gate.waiting(*b), 25u);
    EXPECT_EQ(gate.running(), 15u);
    EXPECT_EQ(board.started("b"), 15);
    gate.stop();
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
  Gate gate(4, shared_calls, pool.start());
  auto a = gate.lane(), b = gate.lane();
  RunLog ran;
  ran.submit(gate, *a, "a", 3);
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
  ASSERT_EQ(pool.handed.size(), 4u);  // a0 a1 a2, and b0 on the place kept
  EXPECT_EQ(gate.waiting(), 6u);

  EXPECT_EQ(gate.drop(*a), 4u);
  for (const auto& marker : held) EXPECT_TRUE(marker.expired());  // what they held went at once
  EXPECT_EQ(seen_waiting, 2u);
  EXPECT_EQ(gate.waiting(), 2u);    // b's still wait
  EXPECT_EQ(gate.running(*a), 3u);  // a's running go on
  auto refused = std::make_shared<int>(0);
  std::weak_ptr<int> refused_held = refused;
  EXPECT_FALSE(gate.submit(*a, [refused = std::move(refused)](std::stop_token) { ADD_FAILURE() << "ran"; }));
  EXPECT_TRUE(refused_held.expired());
  EXPECT_EQ(gate.drop(*a), 0u);

  // a's running tasks end as ever, their places going to b but the last.
  pool.run(0);
  EXPECT_EQ(pool.handed.size(), 4u);
  pool.run(1);
  ASSERT_EQ(pool.handed.size(), 5u);
  EXPECT_EQ(gate.running(*b), 2u);
  pool.run_rest();
  EXPECT_EQ(ran.names, (std::vector<std::string>{"a0", "a1", "a2", "b0", "b1", "b2"}));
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
