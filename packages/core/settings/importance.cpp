// The codecs of the records described in importance.h, compiled once here.

#include "settings/importance.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(settings::ImportanceLevels);
}  // namespace plovern_core::json
