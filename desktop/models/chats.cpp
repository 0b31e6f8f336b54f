// The codecs of the records described in chats.h, compiled once here.

#include "desktop/models/chats.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Chat);
}  // namespace plovern_core::json
