// The codecs of the records described in priority.h, compiled once here.

#include "desktop/leads/priority.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::priority::Band);
}  // namespace plovern_core::json
