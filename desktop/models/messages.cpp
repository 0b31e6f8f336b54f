// The codecs of the records described in messages.h, compiled once here.

#include "desktop/models/messages.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::messages::PageRef);
PLOVERN_JSON_CODEC(plovern_lib::models::messages::Message);
}  // namespace plovern_core::json
