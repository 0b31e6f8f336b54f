#pragma once

// The monitor scheduler: the background task that starts the automatic runs
// at the two daily slots, 08:00 and 13:00 local wall-clock time. It wakes
// every minute; while signed in and with no data left to move it first
// closes a run an earlier process left open, then works out the current
// slot and runs the monitor pass for it when the organisation has automatic
// runs on since before the slot and the slot still wants a run.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "desktop/models/runs.h"
#include "desktop/schedule/local_time.h"
#include "desktop/monitor/handle.h"

namespace plovern_lib::monitor {

using schedule::LocalDateTime;

// The slots' times after local midnight.
inline constexpr std::chrono::seconds morning_slot{28'800};    // 08:00
inline constexpr std::chrono::seconds afternoon_slot{46'800};  // 13:00
// How many of the latest runs the scheduler reads.
inline constexpr std::uint32_t latest_runs_limit = 20;
// A slot's failed attempts after which it is given up (the next would be
// its third and last).
inline constexpr std::size_t most_failed_attempts = 2;
// How long after the start of a slot's failed attempt the next may start.
inline constexpr std::int64_t retry_after_ms = 900'000;

// The slot whose turn it is at the local reading `now`: yesterday's 13:00
// before 08:00, today's 08:00 from 08:00, today's 13:00 from 13:00.
LocalDateTime current_slot(const LocalDateTime& now);
// The slot written "%Y-%m-%dT%H:%M" ("2026-10-10T08:00"), as a scheduled
// run's `slot` holds it.
std::string slot_key(const LocalDateTime& slot);
// Whether the slot wants a run, given the latest runs as the server lists
// them (the latest first): its runs so far all failed, there are at most two,
// and the one listed last started at least 15 minutes before `now_ms`.
bool slot_is_due(std::span<const models::runs::Run> latest, std::string_view key, std::int64_t now_ms);

// One monitor run for the slot with this key; the scheduler waits for it.
using MonitorPass = std::function<void(const std::string& slot, std::stop_token)>;

// The scheduler's time: tests set the clock and the zone and shorten the tick.
struct SchedulerClock {
  // Unix milliseconds; empty: the system clock.
  std::function<std::int64_t()> now_ms;
  // Empty: the computer's zone, looked up at each tick.
  std::optional<schedule::Zone> zone;
  std::chrono::milliseconds tick_every{60'000};
};

class Scheduler {
 public:
  Scheduler(std::shared_ptr<MonitorHandle> monitor, MonitorPass pass, SchedulerClock clock = {});

  // One turn: nothing at all while signed out or while the data moves to the
  // cloud; else the recovery until it is done, then the current slot's run
  // when it is due. Every failure ends the turn quietly.
  void tick(std::stop_token stop = {});
  bool recovery_done() const { return recovery_done_; }
  std::chrono::milliseconds tick_every() const { return clock_.tick_every; }

 private:
  std::int64_t now_ms() const;
  schedule::Zone zone() const;
  void run_slot_if_due(std::stop_token stop);

  std::shared_ptr<MonitorHandle> monitor_;
  MonitorPass pass_;
  SchedulerClock clock_;
  // Turns true once per process; only the scheduler's thread touches it.
  bool recovery_done_ = false;
};

// The scheduler's loop until `stop`: a tick at once, then one every
// `tick_every`, ticks missed while a run went on skipped. A fault in a tick
// is logged "task-failed" and the loop goes on.
void run_monitor_loop(Scheduler& scheduler, std::stop_token stop);

// The loop on a thread of its own; stopping and joining the thread (its
// destructor) ends it, a run under way included, through the pass's token.
std::jthread spawn_monitor_scheduler(std::shared_ptr<MonitorHandle> monitor, MonitorPass pass,
                                     SchedulerClock clock = {});

}  // namespace plovern_lib::monitor
