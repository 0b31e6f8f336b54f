// The codecs of the records described in suggestion.h, compiled once here.

#include "proposals/suggestion.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(proposals::Suggestion);
}  // namespace plovern_core::json
