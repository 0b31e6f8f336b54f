/*
 * Keeps what is known about the data move in two separately locked parts: the marker, which is
 * also in a file, and the step with its table reports, which live in memory only. At start-up
 * read_data_move_marker reads the file, writes it back, sets the shared moving flag and builds the
 * record. From then on the task saves markers and reports steps through the record, while status()
 * joins both parts into one answer. Each report changes the step under its lock and calls the
 * notifier afterwards.
 */
#include "desktop/backup/progress.h"

#include <fmt/format.h>

#include "desktop/backup/marker.h"
#include "desktop/log/log.h"
#include "desktop/result.h"

namespace plovern_lib::backup {

BackupRecord::BackupRecord(std::filesystem::path data_folder, db::Database* live,
                           std::shared_ptr<std::atomic<bool>> moving, std::function<void()> notify,
                           Marker marker, bool marker_found)
    : data_folder_(std::move(data_folder)),
      live_(live),
      moving_(moving ? std::move(moving) : std::make_shared<std::atomic<bool>>(false)),
      notify_(std::move(notify)),
      marker_found_(marker_found),
      marker_(std::move(marker)) {
  // Any other stage, a move cut short included, starts at needed, because the file holds no step
  // to take up again.
  if (marker_.stage == Stage::moved) state_ = state::Done{};
}

Marker BackupRecord::kept_move_marker() const {
  std::lock_guard lock(marker_lock_);
  return marker_;
}

Result<void> BackupRecord::save_move_marker(const Marker& marker) {
  // The file is written outside the lock; only a written marker is kept.
  auto written = write_move_marker(data_folder_ / marker_file_name, marker);
  // A failed write leaves marker_ as it was, so kept_move_marker() never runs ahead of the file.
  if (!written) return written;
  std::lock_guard lock(marker_lock_);
  marker_ = marker;
  return {};
}

void BackupRecord::report_move_status(const BackupState& state, const std::vector<TableReport>& tables) {
  {
    std::lock_guard lock(step_lock_);
    state_ = state;
    tables_ = tables;
  }
  // Called after the lock is released: a notifier that reads status() at once would otherwise lock
  // the same mutex twice on one thread.
  if (notify_) notify_();
}

void BackupRecord::set_backup_state(const BackupState& state) {
  {
    std::lock_guard lock(step_lock_);
    state_ = state;
  }
  if (notify_) notify_();
}

BackupStatus BackupRecord::status() const {
  // The marker is read before step_lock_ is taken, which keeps the two locks from ever nesting.
  bool needed = kept_move_marker().stage != Stage::moved;
  std::lock_guard lock(step_lock_);
  return BackupStatus{needed, state_, tables_};
}

Result<std::unique_ptr<BackupRecord>> read_data_move_marker(const std::filesystem::path& data_folder,
                                                            db::Database* live,
                                                            std::shared_ptr<std::atomic<bool>> moving,
                                                            std::function<void()> notify) {
  const std::optional<Marker> found = find_move_marker(data_folder / marker_file_name);
  Marker marker = found.value_or(Marker{});
  if (auto written = write_move_marker(data_folder / marker_file_name, marker); !written) {
    // The file already holds this marker, and writing it again only puts it
    // in our own form: a full disk must not keep the application from starting.
    if (!found) return std::unexpected(written.error());
    logs::warn("marker-kept", fmt::format("cloud.json was kept as it was read: {}", written.error()), {});
  }
  // This has to come before std::move(moving) below, which leaves the pointer empty.
  if (moving) moving->store(marker.stage != Stage::moved);
  return std::make_unique<BackupRecord>(data_folder, live, std::move(moving), std::move(notify),
                                        std::move(marker), found.has_value());
}

BackupStatus backup_status(const BackupRecord* record) {
  // A null record is a valid argument and gives an answer that asks for no move.
  if (!record) return BackupStatus{false, state::Done{}, {}};
  return record->status();
}

}  // namespace plovern_lib::backup
