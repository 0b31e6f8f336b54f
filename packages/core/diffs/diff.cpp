// The codecs of the records described in diff.h, compiled once here.

#include "diffs/diff.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(diffs::File);
PLOVERN_JSON_CODEC(diffs::Status);
PLOVERN_JSON_CODEC(diffs::Diff);
PLOVERN_JSON_CODEC(diffs::Viewed);
PLOVERN_JSON_CODEC(diffs::Snapshot);
PLOVERN_JSON_CODEC(diffs::PullFiles);
PLOVERN_JSON_CODEC(diffs::Content);
PLOVERN_JSON_CODEC(diffs::Diffs);
}  // namespace plovern_core::json
