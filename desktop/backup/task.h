#pragma once

// Joins the backup task to the backup record and the move: the marker, the
// flags and the steps go through the record, and the move uses the session
// copied when the task starts.

#include <memory>

#include "desktop/backup/backup.h"
#include "desktop/backup/move.h"
#include "desktop/backup/progress.h"
#include "desktop/cloud/client.h"

namespace plovern_lib::backup {

// Fills the record's and the move's side of `parts` (data folder, live
// database, move target, marker, flags, steps, move). What belongs to the
// rest of the application (work in progress, notifier, wakes, pause) is the
// caller's to fill.
void use_backup_record(TaskParts& parts, BackupRecord& record, std::shared_ptr<cloud::CloudClient> client,
                       MoveLimits limits = {});

}  // namespace plovern_lib::backup
