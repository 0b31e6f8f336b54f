
/*
 * Fills the callbacks and pointers of a TaskParts so that the backup task works on a BackupRecord
 * without knowing it. Markers and steps go to the record, and the move callback hands the copy to
 * move_local_data with the record as its reporter. has_move_target and move share one session
 * slot: the first fills it and the second reads it, so has_move_target has to succeed before move
 * can send anything.
 */
#include "desktop/result.h"
#include "desktop/backup/task.h"

namespace plovern_lib::backup {

void use_backup_record(TaskParts& parts, BackupRecord& record, std::shared_ptr<cloud::CloudClient> client,
                       MoveLimits limits) {
  // Held by shared_ptr because both callbacks outlive this function.
  auto session = std::make_shared<std::optional<cloud::OrgSession>>();
  parts.data_folder = record.data_folder();
  parts.live = record.live();
  // Asked once, when the task starts: the move keeps that session whatever
  // happens to the client's later.
  parts.has_move_target = [client, session] {
    auto copied = cloud::require_org_session(client);
    if (!copied) return false;
    *session = std::move(*copied);
    return true;
  };
  // The record is captured by reference here and below, so it must outlive `parts`.
  parts.kept_marker = [&record] { return record.kept_move_marker(); };
  parts.save_marker = [&record](const Marker& m) { return record.save_move_marker(m); };
  parts.task_running = &record.task_running();
  parts.data_must_move = &record.moving();
  parts.report_waiting = [&record](const std::vector<WaitingOn>& on) {
    record.set_backup_state(state::Waiting{on});
  };
  parts.report_copying = [&record] { record.set_backup_state(state::Copying{}); };
  parts.report_failed = [&record](const std::string& why) { record.set_backup_state(state::Failed{why}); };
  parts.report_done = [&record] { record.set_backup_state(state::Done{}); };
  parts.move = [&record, session, limits](db::Connection& copy, const std::filesystem::path& knowledge,
                                          const Settings& settings) -> Result<void> {
    // Reached with an empty slot when has_move_target was not called or found no session.
    if (!*session)
      return std::unexpected(std::string("Sign in, and choose the org your data goes to, first."));
    // Guards the copy's connection, which the move's table readers share.
    std::mutex lock;
    auto moved = move_local_data(
        MoveCopy{&copy, &lock, knowledge}, settings, **session,
        [&record](const BackupState& s, const std::vector<TableReport>& t) {
          record.report_move_status(s, t);
        },
        limits);
    if (!moved) return std::unexpected(std::move(moved.error()));
    return {};
  };
}

}  // namespace plovern_lib::backup
