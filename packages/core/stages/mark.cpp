// The codecs of the records described in mark.h, compiled once here.

#include "stages/mark.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(stages::mark::Mark);
}  // namespace plovern_core::json
