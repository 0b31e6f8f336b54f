// The codecs of the records described in status.h, compiled once here.

#include "proposals/status.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(proposals::Status);
PLOVERN_JSON_CODEC(proposals::Kind);
}  // namespace plovern_core::json
