// The codecs of the records described in edit.h, compiled once here.

#include "edits/edit.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(edits::Edit);
PLOVERN_JSON_CODEC(edits::lines::Text);
PLOVERN_JSON_CODEC(edits::lines::Union);
PLOVERN_JSON_CODEC(edits::Hunk);
PLOVERN_JSON_CODEC(edits::Edited);
}  // namespace plovern_core::json
