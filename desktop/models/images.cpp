// The codecs of the records described in images.h, compiled once here.

#include "desktop/models/images.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::images::Attached);
PLOVERN_JSON_CODEC(plovern_lib::models::images::Sent);
}  // namespace plovern_core::json
