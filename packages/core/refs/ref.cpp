// The codecs of the records described in ref.h, compiled once here.

#include "refs/ref.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(refs::Kind);
PLOVERN_JSON_CODEC(refs::RefFile);
PLOVERN_JSON_CODEC(refs::Author);
PLOVERN_JSON_CODEC(refs::medium::Image);
PLOVERN_JSON_CODEC(refs::medium::Video);
PLOVERN_JSON_CODEC(refs::medium::Document);
PLOVERN_JSON_CODEC(refs::Media);
PLOVERN_JSON_CODEC(refs::Counts);
PLOVERN_JSON_CODEC(refs::Posted);
PLOVERN_JSON_CODEC(refs::Ref);
}  // namespace plovern_core::json
