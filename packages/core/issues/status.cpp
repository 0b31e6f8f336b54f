// The codecs of the records described in status.h, compiled once here.

#include "issues/status.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(issues::Status);
}  // namespace plovern_core::json
