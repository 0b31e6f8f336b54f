/*
 * Answers calls straight from the parts of AppState they concern: the live feed, the backup
 * record, the differ's report, and the tables of chosen files and uploads. Without a live feed,
 * reading presences gives an empty list, while sending a message fails with a sentence.
 */
#include "desktop/state/at_once.h"

#include "desktop/backup/progress.h"
#include "desktop/cloud/changes.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

namespace {
const std::string feed_stopped = "The app's connection to the org has stopped.";
}

Result<void> say(AppState& state, const cloud::Said& said, std::stop_token) {
  if (!state.live) return std::unexpected(feed_stopped);
  if (auto sent = state.live->send("live:" + cloud::write_said(said)); !sent)
    return std::unexpected(std::move(sent.error()));
  return {};
}

Result<std::vector<cloud::Presence>> presences(AppState& state, std::stop_token) {
  if (!state.live) return std::vector<cloud::Presence>{};
  return state.live->presences();
}

Result<backup::BackupStatus> backup(AppState& state, std::stop_token) {
  // Borrowed, not owned: null when there is no background or it holds no record, and passed on as
  // null.
  const backup::BackupRecord* record = state.background ? state.background->record.get() : nullptr;
  return backup::backup_status(record);
}

Result<std::optional<differ::progress::Progress>> diff_progress(AppState& state, std::stop_token) {
  if (!state.diff_progress) return std::optional<differ::progress::Progress>{};
  std::lock_guard lock(state.diff_progress->lock);
  return state.diff_progress->progress;
}

Result<bool> cancel_upload(AppState& state, const std::string& id, std::stop_token) {
  bool forgot = false;
  {
    // This lock ends with the inner scope, so the two locks are never held together.
    std::lock_guard lock(state.chosen_files.lock);
    forgot = state.chosen_files.paths.erase(id) > 0;
  }
  std::lock_guard lock(state.uploads.lock);
  if (auto found = state.uploads.signals.find(id); found != state.uploads.signals.end()) {
    // Moved out first, because the erase destroys the entry it came from.
    auto signal = std::move(found->second);
    state.uploads.signals.erase(found);
    if (signal) signal->fire();
    return true;
  }
  // A chosen file without a running upload counts as cancelled, and its id is not added to the
  // cancelled set.
  if (forgot) return true;
  state.uploads.cancelled.insert(id);
  return false;
}

}  // namespace plovern_lib::state
