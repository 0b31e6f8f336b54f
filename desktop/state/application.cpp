/*
 * Carries out the login-item switch, the update check and the start of the move to the cloud. The
 * first two answer on the calling thread. The move runs on a thread of its own, which reaches the
 * rest of the application through callbacks that back_up fills in.
 */
#include "desktop/state/application.h"

#include <chrono>
#include <condition_variable>

#include "desktop/backup/progress.h"
#include "desktop/backup/task.h"
#include "desktop/db/settings.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"

namespace plovern_lib::state {

Result<void> set_launch_at_login(AppState& state, bool on, std::stop_token) {
  // Both prerequisites are checked before anything is switched, since either can be absent.
  if (!state.set_login_item) return std::unexpected(std::string("could not read the login item: none here"));
  if (!state.database) return std::unexpected(std::string("the database failed: it is not open"));
  return db::set_launch_at_login(*state.database, on, state.set_login_item, state.notify_changed);
}

Result<updates::Update> check_for_update(AppState& state, std::stop_token) {
  // Only a test's state has no updater.
  if (!state.updates) return std::unexpected(updates::describe_update(updates::UpdateError::off()));
  auto checked = state.updates->check_and_download_update();
  if (!checked) return std::unexpected(updates::describe_update(checked.error()));
  return std::move(*checked);
}

namespace {

// A second between two looks at the work in progress, cut short on stop.
void pause_a_second(std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any never;
  std::unique_lock held(lock);
  // Nothing notifies this condition and its predicate stays false, so only the second running out
  // or a stop request ends the wait.
  never.wait_for(held, stop, std::chrono::seconds(1), [] { return false; });
}

}  // namespace

Result<void> back_up(AppState& state, std::stop_token) {
  // The refusals come before the thread is made, so a caller who gets an error has started
  // nothing.
  if (auto target =
          backup::require_move_target([&] { return cloud::require_org_session(state.cloud).has_value(); });
      !target)
    return std::unexpected(std::move(target.error()));
  auto record = state.background ? state.background->record : nullptr;
  if (!record) return std::unexpected(std::string("The app keeps no record of the move on this computer."));
  std::lock_guard lock(state.backup_tasks.lock);
  // The state is captured by reference, which holds because its destructor joins these threads
  // before other members go. The record is captured by value, so the thread shares its ownership.
  state.backup_tasks.threads.emplace_back([&state, record](std::stop_token stop) {
    backup::TaskParts parts;
    backup::use_backup_record(parts, *record, state.cloud);
    parts.run_in_progress = [&state] {
      if (!state.monitor) return false;
      // Only a probe: failing to take the lock means a run holds it, and a lock that was taken is
      // released on return.
      std::unique_lock tried(state.monitor->run_lock, std::try_to_lock);
      return !tried.owns_lock();
    };
    parts.writer_busy = [&state] {
      return state.workers.writer && state.workers.writer->writing().has_value();
    };
    parts.chat_running = [&state] { return is_any_chat_answering(*state.agent); };
    parts.notify_everything = [&state] { state.notify_changed({Topic::everything}); };
    parts.wake_writer = [&state] { wake_writer(state); };
    parts.wake_differ = [&state] { wake_differ(state); };
    parts.pause = [stop] { pause_a_second(stop); };
    backup::run_backup_task(parts);
  });
  return {};
}

}  // namespace plovern_lib::state
