// The codecs of the records described in answer.h, compiled once here.

#include "insights/answer.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(insights::Insights);
}  // namespace plovern_core::json
