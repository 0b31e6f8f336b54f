// The codecs of the records described in connection.h, compiled once here.

#include "stages/connection.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(stages::connection::ConnectionState);
PLOVERN_JSON_CODEC(stages::connection::ConnectionSource);
}  // namespace plovern_core::json
