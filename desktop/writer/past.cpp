// The codecs of the records described in past.h, compiled once here.

#include "desktop/writer/past.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::writer::Past);
PLOVERN_JSON_CODEC(plovern_lib::writer::PastList);
}  // namespace plovern_core::json
