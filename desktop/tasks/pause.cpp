#include "desktop/tasks/pause.h"

#include <condition_variable>
#include <mutex>

namespace plovern_lib::tasks {

bool pause_until(std::chrono::steady_clock::time_point until, std::stop_token stop) {
  // Nothing signals this variable: only the deadline or the stop ends the wait.
  std::mutex mutex;
  std::condition_variable_any never;
  std::unique_lock lock(mutex);
  never.wait_until(lock, stop, until, [] { return false; });
  return !stop.stop_requested();
}

}  // namespace plovern_lib::tasks
