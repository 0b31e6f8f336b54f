// The codecs of the records described in reaction.h, compiled once here.

#include "engagements/reaction.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(engagements::Reaction);
}  // namespace plovern_core::json
