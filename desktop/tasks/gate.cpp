#include "desktop/tasks/gate.h"

#include <deque>

#include "desktop/tasks/either_stop.h"

namespace plovern_lib::tasks {

using Turns = GatePolicy::Turns;

struct Gate::State {
  State(std::size_t limit, GatePolicy policy, Start start)
      : limit(limit == 0 ? 1 : limit), policy(policy), start(std::move(start)) {}

  const std::size_t limit;
  const GatePolicy policy;
  const Start start;
  std::stop_source stop;
  // Guards the queue, the count and the stop; never held while a task runs
  // or while the starter is handed a turn.
  mutable Mutex mutex;
  std::deque<Task> queue GUARDED_BY(mutex);
  // Places taken on threads; the queue is empty unless it is `limit`.
  std::size_t running GUARDED_BY(mutex) = 0;
  bool stopped GUARDED_BY(mutex) = false;

  // The waiting task that takes an ending turn's place, or none (the place
  // then given back, in the same hold, so no submit queues behind it unseen).
  Task take_next() {
    Lock lock(mutex);
    if (queue.empty()) {
      --running;
      return nullptr;
    }
    Task next = std::move(queue.front());
    queue.pop_front();
    return next;
  }
  void give_back() {
    Lock lock(mutex);
    --running;
  }

  static bool launch(const std::shared_ptr<State>& state, Task task);
};

// One place on a thread, held by the closure the starter is handed: when the
// closure goes, whether it ran or was dropped unrun, the place passes on.
struct Gate::Turn {
  std::shared_ptr<State> state;
  bool ran = false;

  explicit Turn(std::shared_ptr<State> s) : state(std::move(s)) {}
  Turn(Turn&& other) noexcept : state(std::move(other.state)), ran(other.ran) {}
  Turn& operator=(Turn&&) = delete;
  ~Turn() {
    if (!state) return;
    if (!ran)
      state->give_back();
    else if (state->policy.turns == Turns::start_each)  // a draining turn gave its place back itself
      try {
        if (Task next = state->take_next()) State::launch(state, std::move(next));
      } catch (...) {
        // No room to start the next (its own turn gave the place back): it
        // is dropped unrun, as at a stop, rather than end the process here.
        log_fault();
      }
  }
};

bool Gate::State::launch(const std::shared_ptr<State>& state, Task task) {
  return state->start([turn = Turn(state), task = std::move(task)](std::stop_token pool) mutable {
    turn.ran = true;
    State& gate = *turn.state;
    EitherStop either(gate.stop.get_token(), std::move(pool));
    if (gate.policy.turns == Turns::start_each) {
      // What the task holds goes before the next one starts.
      Task job = std::move(task);
      job(either.token());
      return;
    }
    for (Task job = std::move(task); job; job = gate.take_next()) {
      try {
        job(either.token());
      } catch (...) {
        log_fault();
      }
      job = nullptr;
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

bool Gate::submit(Task task) {
  {
    Lock lock(state_->mutex);
    if (state_->stopped) return false;
    if (state_->running >= state_->limit) {
      state_->queue.push_back(std::move(task));
      return true;
    }
    ++state_->running;
  }
  return State::launch(state_, std::move(task));
}

void Gate::stop() {
  std::deque<Task> dropped;
  {
    Lock lock(state_->mutex);
    state_->stopped = true;
    if (state_->policy.at_stop == GatePolicy::AtStop::drop_waiting) dropped.swap(state_->queue);
  }
  state_->stop.request_stop();
}

std::size_t Gate::running() const {
  Lock lock(state_->mutex);
  return state_->running;
}

std::size_t Gate::waiting() const {
  Lock lock(state_->mutex);
  return state_->queue.size();
}

}  // namespace plovern_lib::tasks
