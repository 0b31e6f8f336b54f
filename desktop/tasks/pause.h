#pragma once

// A long-lived task's stoppable sleep: waits out the pause unless `stop`
// fires first, so no task holds up shutdown for the rest of a pause.
//
//   if (!tasks::pause_for(std::chrono::seconds(5), stop)) return;  // stopped

#include <chrono>
#include <stop_token>

namespace plovern_lib::tasks {

// True when the pause ran out, false once `stop` fired (at once when it had
// already). A time already past returns at once.
bool pause_until(std::chrono::steady_clock::time_point until, std::stop_token stop);

inline bool pause_for(std::chrono::steady_clock::duration pause, std::stop_token stop) {
  return pause_until(std::chrono::steady_clock::now() + pause, std::move(stop));
}

}  // namespace plovern_lib::tasks
