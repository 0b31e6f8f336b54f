// The codecs of the records described in pace.h, compiled once here.

#include "settings/pace.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(settings::PaceNow);
}  // namespace plovern_core::json
