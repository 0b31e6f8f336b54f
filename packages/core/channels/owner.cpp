// The codecs of the records described in owner.h, compiled once here.

#include "channels/owner.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(channels::owner::Member);
PLOVERN_JSON_CODEC(channels::Owner);
}  // namespace plovern_core::json
