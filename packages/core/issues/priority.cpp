// The codecs of the records described in priority.h, compiled once here.

#include "issues/priority.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(issues::Priority);
}  // namespace plovern_core::json
