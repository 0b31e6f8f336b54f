// The codecs of the records described in voice.h, compiled once here.

#include "strategy/voice.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(voice_::Trait);
PLOVERN_JSON_CODEC(voice_::Tone);
PLOVERN_JSON_CODEC(voice_::Situation);
PLOVERN_JSON_CODEC(voice_::Voice);
}  // namespace plovern_core::json
