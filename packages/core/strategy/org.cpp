// The codecs of the records described in org.h, compiled once here.

#include "strategy/org.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(org_::Goal);
PLOVERN_JSON_CODEC(org_::ChannelNote);
PLOVERN_JSON_CODEC(org_::Strategy);
}  // namespace plovern_core::json
