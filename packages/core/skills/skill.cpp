// The codecs of the records described in skill.h, compiled once here.

#include "skills/skill.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(skills::Source);
PLOVERN_JSON_CODEC(skills::Frontmatter);
PLOVERN_JSON_CODEC(skills::Skill);
PLOVERN_JSON_CODEC(skills::Skills);
}  // namespace plovern_core::json
