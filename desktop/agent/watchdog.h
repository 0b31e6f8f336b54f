#pragma once

// The limit bookkeeping of one run: which tool calls are pending, when the
// last output line came, and so the deadline of the next one.

#include <chrono>
#include <string>
#include <string_view>
#include <unordered_set>

#include "desktop/agent/engine_error.h"
#include "desktop/agent/stream_events.h"

namespace plovern_lib::agent {

class Watchdog {
 public:
  using Duration = std::chrono::nanoseconds;  // from the start of the run

  struct Deadline {
    LimitKind kind = LimitKind::went_quiet;
    std::chrono::milliseconds limit{0};
    Duration offset{0};  // the deadline, from the start of the run
    bool operator==(const Deadline&) const = default;
  };

  // Past this many calls pending at once the ids of further ones are not
  // kept (a run that starts calls without end must not grow the set); the
  // tool limit then holds for the rest of the run.
  static constexpr std::size_t max_pending = 4096;

  explicit Watchdog(RunLimits limits) : limits_(limits) {}

  // The tool limit while a call is pending, else the quiet one, counted from
  // the last line; never past the total, which is named when it is reached.
  Deadline next_deadline() const;

  // Every line counts as output, whatever it holds; its tool uses become
  // pending and its tool results end theirs.
  void saw_line(std::string_view line, Duration elapsed);
  void saw_events(const LineEvents& events, Duration elapsed);

  const std::unordered_set<std::string>& pending() const { return pending_; }
  Duration last_output() const { return last_output_; }

 private:
  RunLimits limits_;
  std::unordered_set<std::string> pending_;
  bool untracked_ = false;  // a call past max_pending was started
  Duration last_output_{0};
};

}  // namespace plovern_lib::agent
