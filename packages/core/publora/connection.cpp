// The codecs of the records described in connection.h, compiled once here.

#include "publora/connection.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(publora::Connection);
}  // namespace plovern_core::json
