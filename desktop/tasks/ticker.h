#pragma once

// A fixed-period timer for a long-lived task: the first tick is at once, and
// ticks missed while the task was busy past them are skipped, never made up
// in a burst; the next tick keeps to the original spacing.
//
//   Ticker ticker(std::chrono::seconds(60));
//   while (ticker.wait(stop)) do_turn(stop);

#include <chrono>
#include <stop_token>

namespace plovern_lib::tasks {

class Ticker {
 public:
  using Clock = std::chrono::steady_clock;

  explicit Ticker(Clock::duration period) : period_(period), next_(Clock::now()) {}

  // Waits for the next tick: true when it came, false once `stop` fired.
  bool wait(std::stop_token stop);

 private:
  Clock::duration period_;
  Clock::time_point next_;
};

}  // namespace plovern_lib::tasks
