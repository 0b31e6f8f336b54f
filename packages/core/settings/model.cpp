// The codecs of the records described in model.h, compiled once here.

#include "settings/model.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(settings::Model);
PLOVERN_JSON_CODEC(settings::Effort);
}  // namespace plovern_core::json
