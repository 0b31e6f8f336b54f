// The codecs of the records described in style.h, compiled once here.

#include "strategy/style.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(style_::Emoji);
PLOVERN_JSON_CODEC(style_::Links);
PLOVERN_JSON_CODEC(style_::Spelling);
PLOVERN_JSON_CODEC(style_::Language);
PLOVERN_JSON_CODEC(style_::Preference);
PLOVERN_JSON_CODEC(style_::Length);
PLOVERN_JSON_CODEC(style_::Style);
}  // namespace plovern_core::json
