#pragma once

// The backup record: the marker as last written, the step and the table
// reports the window reads through `backup`, and the two flags. It lives for
// the life of the process; every report replaces what was there and tells
// the window once.

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "desktop/backup/backup.h"
#include "desktop/backup/wire.h"
#include "desktop/db/database.h"
#include "desktop/result.h"

namespace plovern_lib::backup {

class BackupRecord {
 public:
  // `moving` is the flag shared with the cloud client; `notify` tells the
  // window the record changed ("monitor-changed" with ["everything"]).
  BackupRecord(std::filesystem::path data_folder, db::Database* live,
               std::shared_ptr<std::atomic<bool>> moving, std::function<void()> notify, Marker marker,
               bool marker_found = true);

  const std::filesystem::path& data_folder() const { return data_folder_; }
  db::Database* live() const { return live_; }
  // Whether "cloud.json" was there when the record was read at start-up.
  bool marker_found() const { return marker_found_; }
  std::atomic<bool>& task_running() { return task_running_; }
  std::atomic<bool>& moving() { return *moving_; }

  // A copy of the marker as last written.
  Marker kept_move_marker() const;
  // Writes "cloud.json" and only then keeps the marker.
  Result<void> save_move_marker(const Marker& marker);

  // The move's reporter: the step and the list together.
  void report_move_status(const BackupState& state, const std::vector<TableReport>& tables);
  // The step alone; the list stays.
  void set_backup_state(const BackupState& state);

  BackupStatus status() const;

 private:
  std::filesystem::path data_folder_;
  db::Database* live_ = nullptr;
  std::shared_ptr<std::atomic<bool>> moving_;
  std::function<void()> notify_;
  bool marker_found_ = true;
  std::atomic<bool> task_running_{false};

  // Guards marker_; held only to copy or replace it, never with step_lock_.
  mutable std::mutex marker_lock_;
  Marker marker_;

  // Guards state_ and tables_; held only to copy or replace them, never with
  // marker_lock_.
  mutable std::mutex step_lock_;
  BackupState state_ = state::Needed{};
  std::vector<TableReport> tables_;
};

// The start-up's one reading of "cloud.json": read (missing or unreadable
// counts as needed), written back at once, the moving flag set unless moved.
// Answers the record, or the marker write's sentence.
Result<std::unique_ptr<BackupRecord>> read_data_move_marker(const std::filesystem::path& data_folder,
                                                            db::Database* live,
                                                            std::shared_ptr<std::atomic<bool>> moving,
                                                            std::function<void()> notify);

// The answer of `backup` without a record: nothing to move, done, no tables.
BackupStatus backup_status(const BackupRecord* record);

}  // namespace plovern_lib::backup
