// The codecs of the records described in status.h, compiled once here.

#include "schedules/status.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(schedules::Status);
}  // namespace plovern_core::json
