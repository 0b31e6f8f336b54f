// The codecs of the records described in group.h, compiled once here.

#include "diffs/group.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(diffs::Placed);
PLOVERN_JSON_CODEC(diffs::Group);
}  // namespace plovern_core::json
