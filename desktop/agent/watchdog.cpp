/*
 * Turns the lines of a run into its next deadline. It reads no clock and stops nothing: the caller
 * passes each line's elapsed time and acts on the deadline.
 */
#include "desktop/agent/watchdog.h"

namespace plovern_lib::agent {

Watchdog::Deadline Watchdog::next_deadline() const {
  Deadline next = pending_.empty() && !untracked_ ? Deadline{LimitKind::went_quiet, limits_.quiet}
                                   : Deadline{LimitKind::tool_hung, limits_.tool};
  next.offset = last_output_ + next.limit;
  // A tie goes to the total: 0 s + 900 s against a total of 900 s gives too_long.
  if (next.offset >= limits_.total) next = {LimitKind::too_long, limits_.total, limits_.total};
  return next;
}

void Watchdog::saw_line(std::string_view line, Duration elapsed) {
  saw_events(parse_stream_line(line), elapsed);
}

void Watchdog::saw_events(const LineEvents& events, Duration elapsed) {
  last_output_ = elapsed;
  if (!events) return;
  for (const auto& event : *events) {
    if (const auto* use = std::get_if<ToolUse>(&event)) {
      // A known id passes even when the set is full, as it adds nothing.
      if (pending_.size() < max_pending || pending_.contains(use->id))
        pending_.insert(use->id);
      else
        untracked_ = true;
    }
    if (const auto* result = std::get_if<ToolResult>(&event)) pending_.erase(result->tool_use_id);
  }
}

}  // namespace plovern_lib::agent
