// The codecs of the records described in stage.h, compiled once here.

#include "stages/stage.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(stages::stage::Stage);
}  // namespace plovern_core::json
