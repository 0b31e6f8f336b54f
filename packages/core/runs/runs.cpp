// The codecs of the records described in runs.h, compiled once here.

#include "runs/runs.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(runs::Trigger);
PLOVERN_JSON_CODEC(runs::Status);
}  // namespace plovern_core::json
