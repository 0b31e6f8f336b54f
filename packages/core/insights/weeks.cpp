// The codecs of the records described in weeks.h, compiled once here.

#include "insights/weeks.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(insights::weeks::Week);
}  // namespace plovern_core::json
