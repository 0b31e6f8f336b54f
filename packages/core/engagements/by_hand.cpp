// The codecs of the records described in by_hand.h, compiled once here.

#include "engagements/by_hand.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(engagements::made::Reaction);
PLOVERN_JSON_CODEC(engagements::made::Repost);
PLOVERN_JSON_CODEC(engagements::made::Comment);
PLOVERN_JSON_CODEC(engagements::ByHand);
}  // namespace plovern_core::json
