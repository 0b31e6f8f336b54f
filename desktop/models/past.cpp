// The codecs of the records described in past.h, compiled once here.

#include "desktop/models/past.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::past::Past);
PLOVERN_JSON_CODEC(plovern_lib::models::past::PastList);
}  // namespace plovern_core::json
