// The codecs of the records described in audiences.h, compiled once here.

#include "strategy/audiences.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(org_::Audience);
PLOVERN_JSON_CODEC(org_::Proof);
PLOVERN_JSON_CODEC(org_::Message);
PLOVERN_JSON_CODEC(org_::Messaging);
}  // namespace plovern_core::json
