// The codecs of the records described in pillars.h, compiled once here.

#include "strategy/pillars.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(pillars_::Purpose);
PLOVERN_JSON_CODEC(pillars_::Format);
PLOVERN_JSON_CODEC(pillars_::Pillar);
}  // namespace plovern_core::json
