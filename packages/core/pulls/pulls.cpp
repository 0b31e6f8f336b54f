// The codecs of the records described in pulls.h, compiled once here.

#include "pulls/pulls.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(pulls::State);
PLOVERN_JSON_CODEC(pulls::Author);
PLOVERN_JSON_CODEC(pulls::Pull);
PLOVERN_JSON_CODEC(pulls::Linked);
PLOVERN_JSON_CODEC(pulls::Links);
PLOVERN_JSON_CODEC(pulls::Pulls);
}  // namespace plovern_core::json
