/*
 * Keeps wake-ups as one mutex-guarded flag, so a wake sent before the wait still ends it.
 */
#include "desktop/tasks/wake.h"

#include <utility>

namespace plovern_lib::tasks {

void Wake::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

bool Wake::wait_until(Clock::time_point deadline, std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait_until(lock, stop, deadline, [&] { return woken_; });
  // Stop wins over a pending wake, which stays set for a later call.
  if (!woken_ || stop.stop_requested()) return false;
  woken_ = false;
  return true;
}

bool Wake::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(woken_, false);
}

}  // namespace plovern_lib::tasks
