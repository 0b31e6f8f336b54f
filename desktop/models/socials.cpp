// The codecs of the records described in socials.h, compiled once here.

#include "desktop/models/socials.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::socials::PubloraAccount);
}  // namespace plovern_core::json
