#include "desktop/tasks/gate.h"

#include <deque>
#include <list>

#include "desktop/tasks/either_stop.h"

namespace plovern_lib::tasks {

using Turns = GatePolicy::Turns;

// One user's tasks waiting, and its places taken; touched only under its
// gate's mutex.
class Gate::Lane : public std::enable_shared_from_this<Lane> {
 public:
  std::deque<Task> queue;
  std::size_t running = 0;
  // In the gate's list of lanes with tasks waiting.
  bool listed = false;
};

struct Gate::State {
  State(std::size_t limit, GatePolicy policy, Start start, std::size_t most_per_lane)
      : limit(limit == 0 ? 1 : limit),
        most_per_lane(most_per_lane == 0 || most_per_lane > this->limit ? this->limit : most_per_lane),
        policy(policy),
        start(std::move(start)) {}

  const std::size_t limit, most_per_lane;
  const GatePolicy policy;
  const Start start;
  std::stop_source stop;
  // The lane of plain submits.
  const std::shared_ptr<Lane> own = std::make_shared<Lane>();
  // Guards the lanes (their queues and counts), the list, the counts and
  // the stop; never held while a task runs or while the starter is handed a
  // turn.
  mutable Mutex mutex;
  // The lanes with tasks waiting, in the order they are next served among
  // those running as few.
  std::list<std::shared_ptr<Lane>> waiting_lanes GUARDED_BY(mutex);
  // Places taken on threads, and tasks waiting in every lane.
  std::size_t running GUARDED_BY(mutex) = 0;
  std::size_t waiting GUARDED_BY(mutex) = 0;
  bool stopped GUARDED_BY(mutex) = false;

  struct Next {
    std::shared_ptr<Lane> lane;
    Task task;
  };
  // The ending turn's lane gives its place up; the waiting task that takes
  // it, or none (the place then given back, in the same hold, so no submit
  // queues behind it unseen).
  Next take_next(Lane& ending) {
    Lock lock(mutex);
    --ending.running;
    auto pick = waiting_lanes.end();
    for (auto it = waiting_lanes.begin(); it != waiting_lanes.end(); ++it)
      if ((*it)->running < most_per_lane &&
          (pick == waiting_lanes.end() || (*it)->running < (*pick)->running))
        pick = it;
    if (pick == waiting_lanes.end()) {
      --running;
      return {};
    }
    std::shared_ptr<Lane> lane = *pick;
    Task next = std::move(lane->queue.front());
    lane->queue.pop_front();
    --waiting;
    ++lane->running;
    // Served: to the back of the list, or off it once it has nothing waiting.
    waiting_lanes.erase(pick);
    if (lane->queue.empty())
      lane->listed = false;
    else
      waiting_lanes.push_back(lane);
    return {std::move(lane), std::move(next)};
  }
  void give_back(Lane& lane) {
    Lock lock(mutex);
    --running;
    --lane.running;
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
    if (!ran)
      state->give_back(*lane);
    else if (state->policy.turns == Turns::start_each)  // a draining turn gave its place back itself
      try {
        if (auto next = state->take_next(*lane); next.task)
          State::launch(state, std::move(next.lane), std::move(next.task));
      } catch (...) {
        // No room to start the next (its own turn gave the place back): it
        // is dropped unrun, as at a stop, rather than end the process here.
        log_fault();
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
        for (Next next{turn.lane, std::move(task)}; next.task; next = gate.take_next(*next.lane)) {
          try {
            next.task(either.token());
          } catch (...) {
            log_fault();
          }
          next.task = nullptr;
        }
      });
}

Gate::Gate(std::size_t limit, GatePolicy policy, Start start, std::size_t most_per_lane)
    : state_(std::make_shared<State>(limit, policy, std::move(start), most_per_lane)) {}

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
  {
    Lock lock(gate.mutex);
    if (gate.stopped) return false;
    if (gate.running >= gate.limit || lane.running >= gate.most_per_lane) {
      lane.queue.push_back(std::move(task));
      ++gate.waiting;
      if (!std::exchange(lane.listed, true)) gate.waiting_lanes.push_back(lane.shared_from_this());
      return true;
    }
    ++gate.running;
    ++lane.running;
  }
  return State::launch(state_, lane.shared_from_this(), std::move(task));
}

void Gate::stop() {
  std::deque<Task> dropped;
  {
    Lock lock(state_->mutex);
    state_->stopped = true;
    if (state_->policy.at_stop == GatePolicy::AtStop::drop_waiting) {
      for (auto& lane : state_->waiting_lanes) {
        for (auto& task : lane->queue) dropped.push_back(std::move(task));
        lane->queue.clear();
        lane->listed = false;
      }
      state_->waiting_lanes.clear();
      state_->waiting = 0;
    }
  }
  state_->stop.request_stop();
}

std::size_t Gate::running() const {
  Lock lock(state_->mutex);
  return state_->running;
}

std::size_t Gate::waiting() const {
  Lock lock(state_->mutex);
  return state_->waiting;
}

}  // namespace plovern_lib::tasks
