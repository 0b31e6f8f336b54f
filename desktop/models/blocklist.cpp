/*
 * Compiles the JSON codecs of Blocked and Seen, declared in the header.
 */
#include "desktop/models/blocklist.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::blocklist::Blocked);
PLOVERN_JSON_CODEC(plovern_lib::models::leads::Seen);
}  // namespace plovern_core::json
