#include "desktop/tasks/ticker.h"

#include "desktop/tasks/pause.h"

namespace plovern_lib::tasks {

bool Ticker::wait(std::stop_token stop) {
  if (!pause_until(next_, stop)) return false;
  const auto now = Clock::now();
  // The first tick due after now, on the grid of the ticks before.
  const auto periods = period_.count() > 0 ? (now - next_) / period_ + 1 : 1;
  next_ += period_ * periods;
  return true;
}

}  // namespace plovern_lib::tasks
