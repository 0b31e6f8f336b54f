// The codecs of the records described in bulk.h, compiled once here.

#include "desktop/state/bulk.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Skipped);
}  // namespace plovern_core::json
