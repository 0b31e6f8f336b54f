// The codecs of the records described in platform.h, compiled once here.

#include "channels/platform.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(channels::Platform);
}  // namespace plovern_core::json
