#include "desktop/mcp/call_gate.h"

#include "desktop/tasks/either_stop.h"

namespace plovern_lib::mcp {

namespace {

// Ends a job's turn when the closure the pool was handed goes, whether the
// job ran or the pool dropped it unrun (then nothing more is started).
struct Turn {
  std::shared_ptr<CallGate> gate;
  std::function<void(bool ran)> end;
  bool ran = false;
  Turn(std::shared_ptr<CallGate> g, std::function<void(bool)> e) : gate(std::move(g)), end(std::move(e)) {}
  Turn(const Turn&) = delete;
  Turn& operator=(const Turn&) = delete;
  ~Turn() { end(ran); }
};

}  // namespace

std::shared_ptr<CallGate> CallGate::make(std::size_t most, Start start) {
  return std::shared_ptr<CallGate>(new CallGate(most, std::move(start)));
}

bool CallGate::submit(Job job) {
  {
    std::lock_guard hold(lock_);
    if (stopped_) return false;
    if (running_ >= most_) {
      queue_.push_back(std::move(job));
      return true;
    }
    ++running_;
  }
  launch(std::move(job));
  return true;
}

void CallGate::launch(Job job) {
  auto self = shared_from_this();
  auto held = std::make_shared<Job>(std::move(job));
  auto turn = std::make_shared<Turn>(self, [self](bool ran) {
    if (ran)
      self->finished();
    else {
      std::lock_guard hold(self->lock_);
      --self->running_;
    }
  });
  start_([held, turn, token = stop_.get_token()](std::stop_token pool) mutable {
    auto job = std::move(*held);
    held.reset();
    turn->ran = true;
    // The job stops when the gate stops or when the pool it runs on shuts down.
    tasks::EitherStop either(token, std::move(pool));
    job(either.token());
  });
}

void CallGate::finished() {
  Job next;
  {
    std::lock_guard hold(lock_);
    if (stopped_ || queue_.empty()) {
      --running_;
      return;
    }
    next = std::move(queue_.front());
    queue_.pop_front();
  }
  launch(std::move(next));
}

void CallGate::stop() {
  std::deque<Job> dropped;
  {
    std::lock_guard hold(lock_);
    stopped_ = true;
    dropped.swap(queue_);
  }
  stop_.request_stop();
}

std::size_t CallGate::running() const {
  std::lock_guard hold(lock_);
  return running_;
}

std::size_t CallGate::waiting() const {
  std::lock_guard hold(lock_);
  return queue_.size();
}

}  // namespace plovern_lib::mcp
