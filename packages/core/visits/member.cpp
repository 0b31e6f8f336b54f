// The codecs of the records described in member.h, compiled once here.

#include "visits/member.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(visits::LinkedinPlan);
PLOVERN_JSON_CODEC(visits::Level);
PLOVERN_JSON_CODEC(visits::ProfileCounts);
PLOVERN_JSON_CODEC(visits::VisitLimits);
PLOVERN_JSON_CODEC(visits::VisitLevels);
PLOVERN_JSON_CODEC(visits::MemberVisits);
}  // namespace plovern_core::json
