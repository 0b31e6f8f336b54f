// The codecs of the records described in reason.h, compiled once here.

#include "stages/reason.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(reason_::LeadCounts);
PLOVERN_JSON_CODEC(reason_::OwnerCounts);
PLOVERN_JSON_CODEC(reason_::WindowCounts);
PLOVERN_JSON_CODEC(reason_::Since);
PLOVERN_JSON_CODEC(reason_::Unanswered);
PLOVERN_JSON_CODEC(reason_::Reason);
}  // namespace plovern_core::json
