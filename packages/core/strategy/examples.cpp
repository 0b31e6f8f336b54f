// The codecs of the records described in examples.h, compiled once here.

#include "strategy/examples.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(examples_::Verdict);
PLOVERN_JSON_CODEC(examples_::Example);
}  // namespace plovern_core::json
