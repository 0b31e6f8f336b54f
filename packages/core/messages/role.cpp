// The codecs of the records described in role.h, compiled once here.

#include "messages/role.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(messages::Role);
PLOVERN_JSON_CODEC(messages::ToolStatus);
PLOVERN_JSON_CODEC(messages::Compacted);
}  // namespace plovern_core::json
