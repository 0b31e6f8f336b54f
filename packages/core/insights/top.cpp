// The codecs of the records described in top.h, compiled once here.

#include "insights/top.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(insights::top::Ranked);
PLOVERN_JSON_CODEC(insights::top::Top);
}  // namespace plovern_core::json
