// Reads the people-side and work-item records from arbitrary text, as the
// cloud API's answers reach them. The first byte picks the record; whatever
// reads must write, read back and write again to the same text.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "annotations/annotation.h"
#include "assets/asset.h"
#include "channels/owner.h"
#include "diffs/diff.h"
#include "ideas/ideas.h"
#include "insights/answer.h"
#include "issues/comment.h"
#include "issues/issue.h"
#include "json/record.h"
#include "media/media.h"
#include "messages/attachment.h"
#include "metrics/metrics.h"
#include "publications/publications.h"
#include "pulls/pulls.h"
#include "refs/ref.h"
#include "skills/skill.h"
#include "visits/member.h"

namespace {
using namespace plovern_core;

template <class T>
void check(std::string_view text) {
  const auto first = json::from_text<T>(text);
  if (!first) return;
  const std::string written = json::to_text(*first);
  const auto again = json::from_text<T>(written);
  if (!again) {
    std::fprintf(stderr, "written text does not read back: %s\n%s\n", again.error().c_str(), written.c_str());
    std::abort();
  }
  if (json::to_text(*again) != written) {
    std::fprintf(stderr, "second write differs:\n%s\n", written.c_str());
    std::abort();
  }
  const auto parsed = json::from_value<T>(json::to_json(*first));
  if (!parsed) {
    std::fprintf(stderr, "written value does not read back: %s\n", parsed.error().c_str());
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 16) {
    case 0: check<visits::MemberVisits>(text); break;
    case 1: check<insights::Insights>(text); break;
    case 2: check<diffs::Diff>(text); break;
    case 3: check<skills::Skill>(text); break;
    case 4: check<issues::Issue>(text); break;
    case 5: check<issues::IssueCommentPage>(text); break;
    case 6: check<refs::Ref>(text); break;
    case 7: check<assets::Asset>(text); break;
    case 8: check<media::Media>(text); break;
    case 9: check<messages::Attachment>(text); break;
    case 10: check<channels::Owner>(text); break;
    case 11: check<metrics::PostMetrics>(text); break;
    case 12: check<pulls::Linked>(text); break;
    case 13: check<annotations::Annotations>(text); break;
    case 14: check<ideas::IdeaComment>(text); break;
    default: check<publications::Listed>(text); break;
  }
  return 0;
}
