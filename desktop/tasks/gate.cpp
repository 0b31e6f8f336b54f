#include "desktop/tasks/gate.h"

#include <deque>
#include <optional>

namespace plovern_lib::tasks {

struct Gate::State {
  State(std::size_t limit, Pool& on) : limit(limit == 0 ? 1 : limit), pool(on) {}

  // Forwards the pool's shutdown to the gate's tasks.
  struct Forward {
    std::stop_source* to;
    void operator()() const { to->request_stop(); }
  };

  const std::size_t limit;
  Pool& pool;
  std::stop_source stop;
  std::optional<std::stop_callback<Forward>> forward;
  // Guards the queue and the count; never held while a task runs.
  mutable Mutex mutex;
  std::deque<Task> queue GUARDED_BY(mutex);
  // Tasks admitted onto the pool; the queue is empty unless it is `limit`.
  std::size_t running GUARDED_BY(mutex) = 0;
  bool stopped GUARDED_BY(mutex) = false;

  // One admission: runs its task, then those waiting, on the same thread.
  static void drain(const std::shared_ptr<State>& state, Task task) {
    for (;;) {
      try {
        task(state->stop.get_token());
      } catch (...) {
        log_fault();
      }
      task = nullptr;
      Lock lock(state->mutex);
      if (state->queue.empty()) {
        --state->running;
        return;
      }
      task = std::move(state->queue.front());
      state->queue.pop_front();
    }
  }
};

Gate::Gate(std::size_t limit, Pool& on) : state_(std::make_shared<State>(limit, on)) {
  state_->forward.emplace(on.stop_token(), State::Forward{&state_->stop});
}

Gate::~Gate() {
  stop();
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
  const bool queued = state_->pool.submit(
      [state = state_, task = std::move(task)](std::stop_token) mutable { State::drain(state, std::move(task)); });
  if (!queued) {
    Lock lock(state_->mutex);
    --state_->running;
  }
  return queued;
}

void Gate::stop() {
  {
    Lock lock(state_->mutex);
    state_->stopped = true;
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
