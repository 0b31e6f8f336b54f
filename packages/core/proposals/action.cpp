// The codecs of the records described in action.h, compiled once here.

#include "proposals/action.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(proposals::Action);
}  // namespace plovern_core::json
