// The codecs of the records described in member.h, compiled once here.

#include "strategy/member.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(member_::Aim);
PLOVERN_JSON_CODEC(member_::Fact);
PLOVERN_JSON_CODEC(member_::Pick);
PLOVERN_JSON_CODEC(member_::MemberStrategy);
}  // namespace plovern_core::json
