// The codecs of the records described in tables.h, compiled once here.

#include "desktop/backup/tables.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::backup::MovedTable);
}  // namespace plovern_core::json
