// The codecs of the records described in scrapes.h, compiled once here.

#include "scrapes/scrapes.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(scrapes::Source);
PLOVERN_JSON_CODEC(scrapes::Status);
}  // namespace plovern_core::json
