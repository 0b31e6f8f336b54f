// The codecs of the records described in rule.h, compiled once here.

#include "stages/rule.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(stages::rule::WarmRule);
PLOVERN_JSON_CODEC(stages::rule::ColdRule);
PLOVERN_JSON_CODEC(stages::rule::StageRule);
}  // namespace plovern_core::json
