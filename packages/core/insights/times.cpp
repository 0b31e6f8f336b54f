// The codecs of the records described in times.h, compiled once here.

#include "insights/times.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(insights::times::Weekday);
PLOVERN_JSON_CODEC(insights::times::Slot);
PLOVERN_JSON_CODEC(insights::times::BestTime);
}  // namespace plovern_core::json
