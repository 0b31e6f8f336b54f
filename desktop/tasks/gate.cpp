#include "desktop/tasks/gate.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <list>
#include <optional>

#include "desktop/tasks/either_stop.h"

namespace plovern_lib::tasks {

using Turns = GatePolicy::Turns;
using Lanes = GatePolicy::Lanes;

// One user's tasks waiting, and its places taken; touched only under its
// gate's mutex.
class Gate::Lane : public std::enable_shared_from_this<Lane> {
 public:
  using Listed = std::list<std::shared_ptr<Lane>>;

  std::deque<Task> queue;
  std::size_t running = 0;
  // Tasks that came, and that left the queue (started or dropped): a task's
  // number among them tells its submit whether it is the one that started.
  std::uint64_t came = 0, left = 0;
  bool dropped = false;
  // When a task of it last started, by the gate's count of starts (0: never).
  std::uint64_t served = 0;
  // Its node in the gate's list of lanes with tasks waiting, while listed.
  std::optional<Listed::iterator> listed;

  bool at_work() const { return running > 0 || !queue.empty(); }
};

struct Gate::State {
  State(std::size_t limit, GatePolicy policy, Start start)
      : limit(limit == 0 ? 1 : limit), policy(policy), start(std::move(start)) {}

  const std::size_t limit;
  const GatePolicy policy;
  const Start start;
  std::stop_source stop;
  // The lane of plain submits.
  const std::shared_ptr<Lane> own = std::make_shared<Lane>();
  // Guards every lane's fields, the list and the counts below; never held
  // while a task runs, while the starter is handed a turn, or while a task
  // is destroyed (what it captured may come back to the gate).
  mutable Mutex mutex;
  // The lanes with tasks waiting, in the order they are next served among
  // those running as few: the one served longest ago first, and before it
  // those never served, in the order they came.
  Lane::Listed waiting_lanes GUARDED_BY(mutex);
  std::uint64_t starts GUARDED_BY(mutex) = 0;
  // Places taken on threads, tasks waiting in every lane, and the lanes at
  // work (a task running or waiting).
  std::size_t running GUARDED_BY(mutex) = 0;
  std::size_t waiting GUARDED_BY(mutex) = 0;
  std::size_t at_work GUARDED_BY(mutex) = 0;
  bool stopped GUARDED_BY(mutex) = false;

  struct Next {
    std::shared_ptr<Lane> lane;
    Task task;
    std::uint64_t number = 0;
  };

  // Every change to a lane goes through here, so the count of lanes at work
  // follows it.
  template <class Change>
  void change(Lane& lane, Change&& how) REQUIRES(mutex) {
    const bool was = lane.at_work();
    how();
    at_work = at_work + lane.at_work() - was;
  }

  // `entry` holds the lane, allocated before the lock was taken.
  void list(Lane& lane, Lane::Listed& entry) REQUIRES(mutex) {
    if (lane.listed) return;
    // A lane back after a while, or new, was served longer ago than the
    // lanes served since: it goes in among them by when it was.
    auto before =
        std::ranges::find_if(waiting_lanes, [&](const auto& other) { return other->served > lane.served; });
    // The node moves into the list, and its iterator with it.
    lane.listed = entry.begin();
    waiting_lanes.splice(before, entry);
  }
  // The caller holds the lane: the list's hold on it may be the last other.
  void unlist(Lane& lane) REQUIRES(mutex) {
    if (!lane.listed) return;
    waiting_lanes.erase(*lane.listed);
    lane.listed.reset();
  }

  // The waiting task a free place now goes to, its place taken; none when
  // no place is free or no lane may start one.
  //
  // A place goes to the waiting lane that runs the fewest, so every lane's
  // share fills before any lane runs more, and the places past the shares
  // go the same way: none idles while a task waits. Shares are no caps,
  // since a place a lane took while it was alone comes back only as its
  // task ends, and a stalled backlog may never end. So with fair shares the
  // last free place is kept for a lane with nothing running, and once it is
  // taken such a lane still starts one task past the limit while its share
  // is a whole place (fewer lanes than places at work beside it). Past the
  // limit a freed place starts nothing else, so the excess goes as its
  // tasks end; it stays below the number of lanes at work.
  Next take_next() REQUIRES(mutex) {
    const bool fair = policy.lanes == Lanes::fair_shares;
    // Past the limit: the lanes at work count the one that would start.
    if (running >= limit && !(fair && at_work <= limit)) return {};
    const bool idle_lanes_only = fair && running + 1 >= limit;
    auto pick = waiting_lanes.end();
    for (auto it = waiting_lanes.begin(); it != waiting_lanes.end(); ++it)
      if ((!idle_lanes_only || (*it)->running == 0) &&
          (pick == waiting_lanes.end() || (*it)->running < (*pick)->running))
        pick = it;
    if (pick == waiting_lanes.end()) return {};
    std::shared_ptr<Lane> lane = *pick;
    // Still at work after (it runs one): the count of lanes at work stays.
    Next next{lane, std::move(lane->queue.front()), lane->left++};
    lane->queue.pop_front();
    ++lane->running;
    lane->served = ++starts;
    --waiting;
    ++running;
    // Served: to the back of the list, or off it once nothing of it waits.
    if (lane->queue.empty())
      unlist(*lane);
    else
      waiting_lanes.splice(waiting_lanes.end(), waiting_lanes, pick);
    return next;
  }

  // The lane's waiting tasks move to `into` (empty), for the caller to
  // destroy once the lock is let go.
  void take_waiting(Lane& lane, std::deque<Task>& into) REQUIRES(mutex) {
    change(lane, [&] { into.swap(lane.queue); });
    lane.left += into.size();
    waiting -= into.size();
    unlist(lane);
  }

  // A turn of `lane` gives its place up; with `pass_on`, the waiting task
  // that takes it is returned in the same hold, so its thread runs it next.
  Next finish(Lane& lane, bool pass_on) {
    Lock lock(mutex);
    change(lane, [&] { --lane.running; });
    --running;
    return pass_on ? take_next() : Next{};
  }

  // Starts as many waiting tasks as the places now allow. A turn the
  // starter refuses, or has no room for, ends it: nothing more is started
  // for it. False when that turn was task `number` of `lane`.
  static bool fill(const std::shared_ptr<State>& state, const Lane* lane = nullptr,
                   std::uint64_t number = 0) {
    for (;;) {
      Next next;
      {
        Lock lock(state->mutex);
        next = state->take_next();
      }
      if (!next.task) return true;
      const bool mine = next.lane.get() == lane && next.number == number;
      bool started = false;
      try {
        started = launch(state, std::move(next.lane), std::move(next.task));
      } catch (...) {
        // Its turn gave the place back as it went: the task is dropped
        // unrun, as at a stop, rather than end the process here.
        log_fault();
      }
      if (!started) return !mine;
    }
  }

  static bool launch(const std::shared_ptr<State>& state, std::shared_ptr<Lane> lane, Task task);
};

// One place on a thread, held by the closure the starter is handed: when the
// closure goes, whether it ran or was dropped unrun, the place passes on.
struct Gate::Turn {
  std::shared_ptr<State> state;
  std::shared_ptr<Lane> lane;
  bool ran = false;

  Turn(std::shared_ptr<State> s, std::shared_ptr<Lane> l) : state(std::move(s)), lane(std::move(l)) {}
  Turn(Turn&& other) noexcept : state(std::move(other.state)), lane(std::move(other.lane)), ran(other.ran) {}
  Turn& operator=(Turn&&) = delete;
  ~Turn() {
    if (!state) return;
    if (!ran) {
      state->finish(*lane, false);
    } else if (state->policy.turns == Turns::start_each) {  // a draining turn passed its place on itself
      state->finish(*lane, false);
      State::fill(state);
    }
  }
};

bool Gate::State::launch(const std::shared_ptr<State>& state, std::shared_ptr<Lane> lane, Task task) {
  return state->start(
      [turn = Turn(state, std::move(lane)), task = std::move(task)](std::stop_token pool) mutable {
        turn.ran = true;
        State& gate = *turn.state;
        EitherStop either(gate.stop.get_token(), std::move(pool));
        if (gate.policy.turns == Turns::start_each) {
          // What the task holds goes before the next one starts.
          Task job = std::move(task);
          job(either.token());
          return;
        }
        for (Next next{turn.lane, std::move(task)}; next.task;) {
          try {
            next.task(either.token());
          } catch (...) {
            log_fault();
          }
          next.task = nullptr;
          next = gate.finish(*next.lane, true);
          // More may start than the one this thread took: a lane that left
          // work lets one with nothing running start past the limit. Without
          // shares the freed place went to `next`, or nothing waits.
          if (gate.policy.lanes == Lanes::fair_shares) fill(turn.state);
        }
      });
}

Gate::Gate(std::size_t limit, GatePolicy policy, Start start)
    : state_(std::make_shared<State>(limit, policy, std::move(start))) {}

Gate::Gate(std::size_t limit, Pool& on)
    : Gate(limit, answer_every_task, [&on](Task turn) { return on.submit(std::move(turn)); }) {}

Gate::~Gate() {
  if (state_->policy.on_destroy == GatePolicy::OnDestroy::stop) stop();
}

std::shared_ptr<Gate::Lane> Gate::lane() {
  return std::make_shared<Lane>();
}

bool Gate::submit(Task task) {
  return submit(*state_->own, std::move(task));
}

bool Gate::submit(Lane& lane, Task task) {
  State& gate = *state_;
  // Made before the lock, so that listing the lane cannot fail under it.
  Lane::Listed entry{lane.shared_from_this()};
  std::uint64_t number = 0;
  {
    Lock lock(gate.mutex);
    if (gate.stopped || lane.dropped) return false;
    gate.change(lane, [&] { lane.queue.push_back(std::move(task)); });
    number = lane.came++;
    ++gate.waiting;
    gate.list(lane, entry);
  }
  // It starts now if its lane's turn and a place allow it, else it waits.
  return State::fill(state_, &lane, number);
}

std::size_t Gate::drop(Lane& lane) {
  State& gate = *state_;
  const auto keep = lane.shared_from_this();
  std::deque<Task> dropped;
  {
    Lock lock(gate.mutex);
    lane.dropped = true;
    gate.take_waiting(lane, dropped);
  }
  const std::size_t count = dropped.size();
  dropped.clear();  // what they hold goes now, before anything else starts
  // A lane no longer at work may let one with nothing running start past
  // the limit.
  State::fill(state_);
  return count;
}

void Gate::stop() {
  State& gate = *state_;
  Lane::Listed lanes;
  {
    Lock lock(gate.mutex);
    gate.stopped = true;
    // Under run_waiting every waiting task still answers, as places free.
    if (gate.policy.at_stop != GatePolicy::AtStop::run_waiting) {
      for (auto& lane : gate.waiting_lanes) lane->listed.reset();
      lanes.splice(lanes.end(), gate.waiting_lanes);
    }
  }
  for (auto& lane : lanes) {
    std::deque<Task> dropped;  // goes once the lock is let go
    Lock lock(gate.mutex);
    gate.take_waiting(*lane, dropped);
  }
  gate.stop.request_stop();
  if (gate.policy.at_stop == GatePolicy::AtStop::run_waiting) State::fill(state_);
}

std::size_t Gate::running() const {
  Lock lock(state_->mutex);
  return state_->running;
}

std::size_t Gate::waiting() const {
  Lock lock(state_->mutex);
  return state_->waiting;
}

std::size_t Gate::running(const Lane& lane) const {
  Lock lock(state_->mutex);
  return lane.running;
}

std::size_t Gate::waiting(const Lane& lane) const {
  Lock lock(state_->mutex);
  return lane.queue.size();
}

}  // namespace plovern_lib::tasks
