// The codecs of the records described in engage.h, compiled once here.

#include "schedules/engage.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(schedules::Engage);
}  // namespace plovern_core::json
