/*
 * Decides at each tick whether the current daily slot still needs an automatic run and, if so,
 * starts it. The sign-in and move flags come first, then the recovery of a leftover run, the
 * organisation's settings and last the run list. No served slot is remembered here: the run list
 * alone tells what a slot has had. Ticks follow one another on a single thread.
 */
#include "desktop/monitor/scheduler.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/monitor/leftover_run.h"
#include "desktop/remote/collection.h"
#include "desktop/remote/settings.h"
#include "desktop/tasks/pool.h"
#include "desktop/tasks/ticker.h"

namespace plovern_lib::monitor {

namespace {

using namespace std::chrono;
using models::runs::Run;
using models::runs::Status;

}  // namespace

LocalDateTime current_slot(const LocalDateTime& now) {
  // The later slot is tested first, since a time past 13:00 also passes the morning test.
  if (now.time >= afternoon_slot) return {now.date, afternoon_slot};
  if (now.time >= morning_slot) return {now.date, morning_slot};
  // Going through sys_days carries the step back over month and year ends: 1 March at 07:00 gives
  // the last day of February.
  return {year_month_day{sys_days{now.date} - days{1}}, afternoon_slot};
}

std::string slot_key(const LocalDateTime& slot) {
  const auto clock = hh_mm_ss<seconds>(slot.time);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}", static_cast<int>(slot.date.year()),
                     static_cast<unsigned>(slot.date.month()), static_cast<unsigned>(slot.date.day()),
                     clock.hours().count(), clock.minutes().count());
}

bool slot_is_due(std::span<const Run> latest, std::string_view key, std::int64_t now_ms) {
  std::vector<const Run*> kept;
  for (const Run& run : latest)
    if (run.slot == key) kept.push_back(&run);
  if (kept.empty()) return true;
  // Two failed runs still leave room for a third; three are too many, whatever their age.
  if (kept.size() > most_failed_attempts) return false;
  // A single running, partial or succeeded run settles the slot, even if another attempt at it
  // failed.
  if (!std::ranges::all_of(kept, [](const Run* run) { return run->status == Status::failed; })) return false;
  // The page lists the latest first, so the one listed last is normally the
  // first attempt; the spacing is measured on it all the same.
  return kept.back()->started_at <= now_ms - retry_after_ms;
}

Scheduler::Scheduler(std::shared_ptr<MonitorHandle> monitor, MonitorPass pass, SchedulerClock clock)
    : monitor_(std::move(monitor)), pass_(std::move(pass)), clock_(std::move(clock)) {}

std::int64_t Scheduler::now_ms() const {
  return clock_.now_ms ? clock_.now_ms() : logs::system_now_ms();
}

schedule::Zone Scheduler::zone() const {
  return clock_.zone ? *clock_.zone : schedule::Zone::computer();
}

void Scheduler::tick(std::stop_token stop) {
  const cloud::CloudClient& cloud = *monitor_->cloud;
  if (!cloud.signed_in()->load() || cloud.moving()->load()) return;
  // An unfinished recovery is tried again at the next tick but does not hold back the slot's
  // decision in this one.
  if (!recovery_done_) recovery_done_ = recover_leftover_run(*monitor_, stop) == Recovery::done;
  run_slot_if_due(stop);
}

void Scheduler::run_slot_if_due(std::stop_token stop) {
  // Read once, so that the slot and the retry spacing are judged at the same instant.
  const std::int64_t now = now_ms();
  const schedule::Zone zone = this->zone();
  const LocalDateTime slot = current_slot(schedule::local_date_time(now, zone));
  auto session = cloud::require_org_session(monitor_->cloud);
  if (!session) return;
  const auto slot_ms = schedule::local_time_to_millis(slot, zone);
  if (!slot_ms) return;
  auto settings = remote::fetch_org_settings(*session, stop);
  if (!settings || !settings->auto_run_since) return;
  // Automatic runs turned on after the slot began leave it alone.
  if (*slot_ms < 0 || static_cast<std::uint64_t>(*slot_ms) < *settings->auto_run_since) return;
  const std::string key = slot_key(slot);
  auto page = remote::collection::fetch_runs_page(*session, std::nullopt, latest_runs_limit, stop);
  // An unreadable list must end the turn: taken for an empty one, it would make the slot look due.
  if (!page || !slot_is_due(page->runs, key, now)) return;
  pass_(key, stop);
}

void run_monitor_loop(Scheduler& scheduler, std::stop_token stop) {
  tasks::Ticker ticker(scheduler.tick_every());
  while (ticker.wait(stop)) {
    // The try sits inside the loop, because an exception leaving the thread's function would end
    // the whole process.
    try {
      scheduler.tick(stop);
    } catch (...) {
      tasks::log_fault();
    }
  }
}

std::jthread spawn_monitor_scheduler(std::shared_ptr<MonitorHandle> monitor, MonitorPass pass,
                                     SchedulerClock clock) {
  // The closure owns the scheduler, so it lives as long as the thread; it is mutable because a
  // tick changes the scheduler.
  return std::jthread([scheduler = Scheduler(std::move(monitor), std::move(pass), std::move(clock))](
                          std::stop_token stop) mutable { run_monitor_loop(scheduler, stop); });
}

}  // namespace plovern_lib::monitor
