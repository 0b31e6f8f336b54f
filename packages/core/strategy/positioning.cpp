// The codecs of the records described in positioning.h, compiled once here.

#include "strategy/positioning.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(org_::Alternative);
PLOVERN_JSON_CODEC(org_::Differentiator);
PLOVERN_JSON_CODEC(org_::Positioning);
}  // namespace plovern_core::json
