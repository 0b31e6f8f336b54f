// The codecs of the records described in source.h, compiled once here.

#include "engagements/source.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(engagements::Source);
}  // namespace plovern_core::json
