// The codecs of the records described in activity_kinds.h, compiled once here.

#include "activities/activity_kinds.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(activities::Kind);
PLOVERN_JSON_CODEC(activities::Importance);
}  // namespace plovern_core::json
