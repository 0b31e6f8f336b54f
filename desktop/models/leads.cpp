// The codecs of the records described in leads.h, compiled once here.

#include "desktop/models/leads.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::leads::Lead);
}  // namespace plovern_core::json
