// The codecs of the records described in project.h, compiled once here.

#include "issues/project.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(issues::Progress);
PLOVERN_JSON_CODEC(issues::ProjectStatus);
PLOVERN_JSON_CODEC(issues::Project);
PLOVERN_JSON_CODEC(issues::ProjectBrief);
PLOVERN_JSON_CODEC(issues::ProjectPage);
}  // namespace plovern_core::json
