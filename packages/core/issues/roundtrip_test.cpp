// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "issues/comment.h"
#include "issues/issue.h"

namespace plovern_core::json::roundtrip {
namespace {
using IssuesRecords =
    ::testing::Types<issues::IssueLabel, issues::IssueComment, issues::IssueCommentPage, issues::Progress,
                     issues::Project, issues::ProjectBrief, issues::ProjectPage, issues::Brief,
                     issues::IdeaLink, issues::LinkedIssue, issues::Issue, issues::IssuePage>;
INSTANTIATE_TYPED_TEST_SUITE_P(Issues, RecordRoundTrip, IssuesRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
