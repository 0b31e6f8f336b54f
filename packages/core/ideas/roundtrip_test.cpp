// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "ideas/ideas.h"

namespace plovern_core::json::roundtrip {
namespace {
using IdeasRecords = ::testing::Types<ideas::ContentTag, ideas::Idea, ideas::IdeaComment, ideas::IdeaGroup, ideas::Groups,
                                      ideas::IdeaPage, ideas::IdeaCommentPage>;
INSTANTIATE_TYPED_TEST_SUITE_P(Ideas, RecordRoundTrip, IdeasRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
