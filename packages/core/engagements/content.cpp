// The codecs of the records described in content.h, compiled once here.

#include "engagements/content.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(engagements::parts::React);
PLOVERN_JSON_CODEC(engagements::parts::Comment);
PLOVERN_JSON_CODEC(engagements::Content);
}  // namespace plovern_core::json
