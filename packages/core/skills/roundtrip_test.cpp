// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "skills/skill.h"

namespace plovern_core::json::roundtrip {
namespace {
using SkillsRecords = ::testing::Types<skills::Skill, skills::Skills>;
INSTANTIATE_TYPED_TEST_SUITE_P(Skills, RecordRoundTrip, SkillsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
