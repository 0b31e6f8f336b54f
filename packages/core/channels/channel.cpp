// The codecs of the records described in channel.h, compiled once here.

#include "channels/channel.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(channels::Channel);
}  // namespace plovern_core::json
