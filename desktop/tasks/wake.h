#pragma once

// A wake-up signal for a long-lived worker that otherwise waits out a pause.
// A wake before the wait is kept; several before it count as one.
//
//   wake.wake();                                   // any thread
//   bool woken = wake.wait_for(pause, stop);       // the worker

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace plovern_lib::tasks {

class Wake {
 public:
  using Clock = std::chrono::steady_clock;

  void wake();
  // True when woken (the wake is used up); false at the deadline or on stop.
  bool wait_until(Clock::time_point deadline, std::stop_token stop);
  bool wait_for(Clock::duration pause, std::stop_token stop) {
    return wait_until(Clock::now() + pause, std::move(stop));
  }
  // Takes a pending wake without waiting.
  bool take();

 private:
  // Guards woken_.
  std::mutex mutex_;
  std::condition_variable_any changed_;
  bool woken_ = false;
};

}  // namespace plovern_lib::tasks
