// The codecs of the records described in keys.h, compiled once here.

#include "desktop/models/keys.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::keys::KeyStatus);
PLOVERN_JSON_CODEC(plovern_lib::models::keys::PubloraKey);
PLOVERN_JSON_CODEC(plovern_lib::models::keys::KeyChange);
PLOVERN_JSON_CODEC(plovern_lib::models::keys::KeyList);
PLOVERN_JSON_CODEC(plovern_lib::models::keys::AddedKey);
}  // namespace plovern_core::json
