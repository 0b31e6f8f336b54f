// The codecs of the records described in sent_file.h, compiled once here.

#include "desktop/uploads/sent_file.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::uploads::SentFile);
}  // namespace plovern_core::json
