#pragma once

// The codecs of OrgItem and MemberItem (adjacently tagged), for a record
// that holds one: its codec needs the item's in full.

#include "desktop/state/drafting.h"
#include "json/adjacent.h"

namespace plovern_core::json {

template <>
struct Codec<drafting_::OrgItem> : AdjacentCodec<drafting_::OrgItem> {};
template <>
struct Codec<drafting_::MemberItem> : AdjacentCodec<drafting_::MemberItem> {};
PLOVERN_JSON_CODEC_DECLARE(drafting_::OrgItem);
PLOVERN_JSON_CODEC_DECLARE(drafting_::MemberItem);

}  // namespace plovern_core::json
