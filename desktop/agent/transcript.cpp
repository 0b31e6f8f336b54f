// The codecs of the records described in transcript.h, compiled once here.

#include "desktop/agent/transcript.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::transcript::Outcome);
PLOVERN_JSON_CODEC(plovern_lib::transcript::steps::Text);
PLOVERN_JSON_CODEC(plovern_lib::transcript::steps::Thinking);
PLOVERN_JSON_CODEC(plovern_lib::transcript::steps::Tool);
PLOVERN_JSON_CODEC(plovern_lib::transcript::Step);
PLOVERN_JSON_CODEC(plovern_lib::transcript::End);
PLOVERN_JSON_CODEC(plovern_lib::transcript::Attempt);
}  // namespace plovern_core::json
