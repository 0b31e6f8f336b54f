// The codecs of the records described in subject.h, compiled once here.

#include "tagging/subject.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(tagging::Subject);
}  // namespace plovern_core::json
