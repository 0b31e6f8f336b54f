// The codecs of the records described in label.h, compiled once here.

#include "issues/label.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(issues::IssueLabel);
}  // namespace plovern_core::json
