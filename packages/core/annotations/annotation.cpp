// The codecs of the records described in annotation.h, compiled once here.

#include "annotations/annotation.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(annotations::Side);
PLOVERN_JSON_CODEC(annotations::Reply);
PLOVERN_JSON_CODEC(annotations::Annotation);
PLOVERN_JSON_CODEC(annotations::Annotations);
}  // namespace plovern_core::json
