// The codecs of the records described in versions.h, compiled once here.

#include "strategy/versions.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(versions_::Version);
// The macro takes one concrete type, so each template is listed for both strategies; a further
// strategy type needs its own lines here and in versions.h.
PLOVERN_JSON_CODEC(versions_::Versioned<strategy::org::Strategy>);
PLOVERN_JSON_CODEC(versions_::Versioned<strategy::member::MemberStrategy>);
PLOVERN_JSON_CODEC(versions_::Draft<strategy::org::Strategy>);
PLOVERN_JSON_CODEC(versions_::Draft<strategy::member::MemberStrategy>);
// The optional is a type apart from Draft and has its own codec.
PLOVERN_JSON_CODEC(std::optional<versions_::Draft<strategy::org::Strategy>>);
PLOVERN_JSON_CODEC(std::optional<versions_::Draft<strategy::member::MemberStrategy>>);
PLOVERN_JSON_CODEC(versions_::History<strategy::org::Strategy>);
PLOVERN_JSON_CODEC(versions_::History<strategy::member::MemberStrategy>);
}  // namespace plovern_core::json
