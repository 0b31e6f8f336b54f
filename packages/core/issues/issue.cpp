// The codecs of the records described in issue.h, compiled once here.

#include "issues/issue.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(issues::Brief);
PLOVERN_JSON_CODEC(issues::IdeaLink);
PLOVERN_JSON_CODEC(issues::LinkedIssue);
PLOVERN_JSON_CODEC(issues::Issue);
PLOVERN_JSON_CODEC(issues::IssuePage);
}  // namespace plovern_core::json
