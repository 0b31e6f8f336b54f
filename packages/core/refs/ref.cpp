// The codecs of the records described in ref.h and post.h, compiled once here.

#include "refs/ref.h"
#include "refs/post.h"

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
PLOVERN_JSON_CODEC(refs::Post);
PLOVERN_JSON_CODEC(refs::NewActivityRef);
PLOVERN_JSON_CODEC(refs::NewText);
PLOVERN_JSON_CODEC(refs::RefPage);
}  // namespace plovern_core::json
