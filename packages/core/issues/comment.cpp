// The codecs of the records described in comment.h, compiled once here.

#include "issues/comment.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(issues::IssueComment);
PLOVERN_JSON_CODEC(issues::IssueCommentPage);
}  // namespace plovern_core::json
