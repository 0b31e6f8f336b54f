// The codecs of the records described in repository.h, compiled once here.

#include "github/repository.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(github::Repository);
}  // namespace plovern_core::json
