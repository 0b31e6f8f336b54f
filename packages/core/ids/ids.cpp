// The codecs of the records described in ids.h, compiled once here.

#include "ids/ids.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(ids::LeadId);
PLOVERN_JSON_CODEC(ids::UserId);
PLOVERN_JSON_CODEC(ids::VisitId);
}  // namespace plovern_core::json
