// The codecs of the records described in tier.h, compiled once here.

#include "priority/tier.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(priority::Tier);
}  // namespace plovern_core::json
