#include "desktop/tasks/gate.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <list>
#include <optional>
#include <utility>
#include <vector>

#include "desktop/tasks/either_stop.h"

namespace plovern_lib::tasks {

using Turns = GatePolicy::Turns;
using Lanes = GatePolicy::Lanes;

// One user's tasks waiting, and its places taken; touched only under its
// gate's mutex.
class Gate::Lane : public std::enable_shared_from_this<Lane> {
 public:
  using Listed = std::list<std::shared_ptr<Lane>>;
  struct Waiting {
    Task task;
    // When it came, by the gate's clock, and its number among the lane's
    // tasks: that tells its submit whether it is the one that started.
    std::uint64_t came, number;
  };
  // The waiting tasks of each kind, in the order they came.
  using Queues = std::vector<std::deque<Waiting>>;

  explicit Lane(LaneRule r)
      : rule(std::move(r)),
        queues(std::max<std::size_t>(rule.most_running.size(), 1)),
        running_of(queues.size(), 0) {}

  const LaneRule rule;
  // Never resized: as many as its rule has kinds.
  Queues queues;
  std::vector<std::size_t> running_of;
  std::size_t running = 0, waiting = 0;
  std::uint64_t came = 0;
  // When a task of it last ended, by the gate's clock (0: none yet).
  std::uint64_t ended = 0;
  bool dropped = false;
  // Its node in the gate's list of lanes with tasks waiting, while listed.
  std::optional<Listed::iterator> listed;

  // Whether one of its waiting tasks may start now, as its kinds' bounds
  // and its rule say. Asks the rule: under the gate's lock only.
  bool may_start_one() const { return next_kind() && (!rule.may_start || rule.may_start()); }
  // Since when it has waited: its last end, or its first waiting task's
  // coming if that was later.
  std::uint64_t waiting_since() const {
    std::uint64_t first = std::numeric_limits<std::uint64_t>::max();
    for (const auto& queue : queues)
      if (!queue.empty()) first = std::min(first, queue.front().came);
    return std::max(ended, first);
  }
  // The kind whose first waiting task came first of those its bound lets
  // start; none when no kind may.
  std::optional<std::size_t> next_kind() const {
    std::optional<std::size_t> next;
    for (std::size_t k = 0; k < queues.size(); ++k) {
      if (queues[k].empty()) continue;
      if (k < rule.most_running.size() && running_of[k] >= rule.most_running[k]) continue;
      if (!next || queues[k].front().came < queues[*next].front().came) next = k;
    }
    return next;
  }
};

struct Gate::State {
  State(std::size_t limit, GatePolicy policy, Start start)
      : limit(limit == 0 ? 1 : limit), policy(policy), start(std::move(start)) {}

  const std::size_t limit;
  const GatePolicy policy;
  const Start start;
  std::stop_source stop;
  // The lane of plain submits.
  const std::shared_ptr<Lane> own = std::make_shared<Lane>(LaneRule{});
  // Guards every lane's fields, the list and the counts below; never held
  // while a task runs, while the starter is handed a turn, or while a task
  // is destroyed (what it captured may come back to the gate).
  mutable Mutex mutex;
  // The lanes with tasks waiting, in no order: each look weighs them all.
  Lane::Listed waiting_lanes GUARDED_BY(mutex);
  // Counts the tasks that came and the tasks that ended: what a lane's wait
  // is measured by.
  std::uint64_t clock GUARDED_BY(mutex) = 0;
  // Places taken on threads, tasks waiting in every lane, and the lanes
  // with a task running.
  std::size_t running GUARDED_BY(mutex) = 0;
  std::size_t waiting GUARDED_BY(mutex) = 0;
  std::size_t lanes_running GUARDED_BY(mutex) = 0;
  bool stopped GUARDED_BY(mutex) = false;

  struct Next {
    std::shared_ptr<Lane> lane;
    Task task;
    std::uint64_t number = 0;
    std::size_t kind = 0;
  };

  // Whether at most `most` lanes are at work: running a task, or with one
  // waiting that its rule lets start. A lane its user holds back (answers
  // piling up unread) is not, however long it waits, so that such lanes
  // never keep a new lane from starting at once. Stops counting past `most`.
  bool at_most_at_work(std::size_t most) const REQUIRES(mutex) {
    std::size_t at_work = lanes_running;
    for (const auto& lane : waiting_lanes) {
      if (at_work > most) return false;
      if (lane->running == 0 && lane->may_start_one()) ++at_work;
    }
    return at_work <= most;
  }

  // `entry` holds the lane, allocated before the lock was taken.
  void list(Lane& lane, Lane::Listed& entry) REQUIRES(mutex) {
    if (lane.listed) return;
    // The node moves into the list, and its iterator with it.
    lane.listed = entry.begin();
    waiting_lanes.splice(waiting_lanes.end(), entry);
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
  // go the same way: none idles while a task waits. Of those, the one that
  // has waited longest: a lane whose task just ended waits behind those that
  // came before, and they behind it once it has. Shares are no caps, since
  // a place a lane took while it was alone comes back only as its task
  // ends, and a stalled backlog may never end. So with fair shares the last
  // free place is kept for a lane with nothing running, and once it is
  // taken such a lane still starts one task past the limit while its share
  // is a whole place (fewer lanes than places at work beside it). Past the
  // limit a freed place starts nothing else, so the excess goes as its
  // tasks end; it stays below the number of lanes at work.
  Next take_next() REQUIRES(mutex) {
    const bool fair = policy.lanes == Lanes::fair_shares;
    // Past the limit: the lanes at work count the one that would start.
    if (running >= limit && !(fair && at_most_at_work(limit))) return {};
    const bool idle_lanes_only = fair && running + 1 >= limit;
    Lane* pick = nullptr;
    std::size_t pick_kind = 0;
    std::pair<std::size_t, std::uint64_t> pick_order;
    for (const auto& lane : waiting_lanes) {
      if (idle_lanes_only && lane->running > 0) continue;
      const auto kind = lane->next_kind();
      if (!kind) continue;
      const std::pair order{lane->running, lane->waiting_since()};
      if (pick && pick_order <= order) continue;
      // Asked last, and only of a lane that would take the place.
      if (lane->rule.may_start && !lane->rule.may_start()) continue;
      pick = lane.get();
      pick_kind = *kind;
      pick_order = order;
    }
    if (!pick) return {};
    auto& queue = pick->queues[pick_kind];
    Next next{pick->shared_from_this(), std::move(queue.front().task), queue.front().number, pick_kind};
    queue.pop_front();
    --pick->waiting;
    if (pick->running++ == 0) ++lanes_running;
    ++pick->running_of[pick_kind];
    --waiting;
    ++running;
    if (pick->waiting == 0) unlist(*pick);
    return next;
  }

  // The lane's waiting tasks move to `into` (as many empty queues as it
  // has kinds, made before the lock), for the caller to destroy once the
  // lock is let go; how many they are.
  std::size_t take_waiting(Lane& lane, Lane::Queues& into) REQUIRES(mutex) {
    const std::size_t taken = lane.waiting;
    for (std::size_t k = 0; k < into.size(); ++k) into[k].swap(lane.queues[k]);
    lane.waiting = 0;
    waiting -= taken;
    unlist(lane);
    return taken;
  }

  // A turn of `lane` gives its place up; with `pass_on`, the waiting task
  // that takes it is returned in the same hold, so its thread runs it next.
  Next finish(Lane& lane, std::size_t kind, bool pass_on) {
    Lock lock(mutex);
    if (--lane.running == 0) --lanes_running;
    --lane.running_of[kind];
    lane.ended = ++clock;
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
        started = launch(state, std::move(next.lane), next.kind, std::move(next.task));
      } catch (...) {
        // Its turn gave the place back as it went: the task is dropped
        // unrun, as at a stop, rather than end the process here.
        log_fault();
      }
      if (!started) return !mine;
    }
  }

  static bool launch(const std::shared_ptr<State>& state, std::shared_ptr<Lane> lane, std::size_t kind,
                     Task task);
};

// One place on a thread, held by the closure the starter is handed: when the
// closure goes, whether it ran or was dropped unrun, the place passes on.
struct Gate::Turn {
  std::shared_ptr<State> state;
  std::shared_ptr<Lane> lane;
  std::size_t kind;
  bool ran = false;

  Turn(std::shared_ptr<State> s, std::shared_ptr<Lane> l, std::size_t k)
      : state(std::move(s)), lane(std::move(l)), kind(k) {}
  Turn(Turn&& other) noexcept
      : state(std::move(other.state)), lane(std::move(other.lane)), kind(other.kind), ran(other.ran) {}
  Turn& operator=(Turn&&) = delete;
  ~Turn() {
    if (!state) return;
    if (!ran) {
      state->finish(*lane, kind, false);
    } else if (state->policy.turns == Turns::start_each) {  // a draining turn passed its place on itself
      state->finish(*lane, kind, false);
      State::fill(state);
    }
  }
};

bool Gate::State::launch(const std::shared_ptr<State>& state, std::shared_ptr<Lane> lane, std::size_t kind,
                         Task task) {
  return state->start(
      [turn = Turn(state, std::move(lane), kind), task = std::move(task)](std::stop_token pool) mutable {
        turn.ran = true;
        State& gate = *turn.state;
        EitherStop either(gate.stop.get_token(), std::move(pool));
        if (gate.policy.turns == Turns::start_each) {
          // What the task holds goes before the next one starts.
          Task job = std::move(task);
          job(either.token());
          return;
        }
        for (Next next{turn.lane, std::move(task), 0, turn.kind}; next.task;) {
          try {
            next.task(either.token());
          } catch (...) {
            log_fault();
          }
          next.task = nullptr;
          next = gate.finish(*next.lane, next.kind, true);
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

std::shared_ptr<Gate::Lane> Gate::lane(LaneRule rule) {
  return std::make_shared<Lane>(std::move(rule));
}

bool Gate::submit(Task task) {
  return submit(*state_->own, std::move(task));
}

bool Gate::submit(Lane& lane, Task task, std::size_t kind) {
  State& gate = *state_;
  // Made before the lock, so that listing the lane cannot fail under it.
  Lane::Listed entry{lane.shared_from_this()};
  std::uint64_t number = 0;
  auto& queue = lane.queues.at(kind);
  {
    Lock lock(gate.mutex);
    if (gate.stopped || lane.dropped) return false;
    number = lane.came++;
    queue.push_back({std::move(task), ++gate.clock, number});
    ++lane.waiting;
    ++gate.waiting;
    gate.list(lane, entry);
  }
  // It starts now if its lane's turn and a place allow it, else it waits.
  return State::fill(state_, &lane, number);
}

std::size_t Gate::drop(Lane& lane) {
  State& gate = *state_;
  const auto keep = lane.shared_from_this();
  Lane::Queues dropped(lane.queues.size());
  std::size_t count = 0;
  {
    Lock lock(gate.mutex);
    lane.dropped = true;
    count = gate.take_waiting(lane, dropped);
  }
  dropped.clear();  // what they hold goes now, before anything else starts
  // A lane no longer at work may let one with nothing running start past
  // the limit.
  State::fill(state_);
  return count;
}

void Gate::admit() {
  State::fill(state_);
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
    Lane::Queues dropped(lane->queues.size());  // goes once the lock is let go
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
  return lane.waiting;
}

}  // namespace plovern_lib::tasks
