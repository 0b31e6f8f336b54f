// The codecs of the records described in wire.h, compiled once here.

#include "desktop/backup/wire.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(backup_::WaitingOn);
PLOVERN_JSON_CODEC(backup_::Progress);
PLOVERN_JSON_CODEC(backup_::Import);
PLOVERN_JSON_CODEC(backup_::Skipped);
PLOVERN_JSON_CODEC(backup_::Landing);
PLOVERN_JSON_CODEC(backup_::Missing);
PLOVERN_JSON_CODEC(backup_::TableReport);
PLOVERN_JSON_CODEC(backup_::state::Waiting);
PLOVERN_JSON_CODEC(backup_::state::Sending);
PLOVERN_JSON_CODEC(backup_::state::Checking);
PLOVERN_JSON_CODEC(backup_::state::Failed);
PLOVERN_JSON_CODEC(backup_::BackupState);
PLOVERN_JSON_CODEC(backup_::BackupStatus);
}  // namespace plovern_core::json
