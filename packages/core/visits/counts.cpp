// The codecs of the records described in counts.h, compiled once here.

#include "visits/counts.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(visits::VisitSource);
PLOVERN_JSON_CODEC(visits::VisitOrigin);
PLOVERN_JSON_CODEC(visits::VisitKind);
PLOVERN_JSON_CODEC(visits::SourceCounts);
PLOVERN_JSON_CODEC(visits::VisitCountsOfKind);
PLOVERN_JSON_CODEC(visits::DayProfileCounts);
PLOVERN_JSON_CODEC(visits::PartCounts);
PLOVERN_JSON_CODEC(visits::EngagementCounts);
}  // namespace plovern_core::json
