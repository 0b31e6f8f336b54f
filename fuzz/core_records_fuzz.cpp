// Reads the people-side and work-item records from arbitrary text, as the
// cloud API's answers reach them. The first byte picks the record; whatever
// reads must write and read back equal.

#include <cstdint>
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
#include "read_back.h"
#include "refs/ref.h"
#include "skills/skill.h"
#include "visits/member.h"

using namespace plovern_core;
using plovern_fuzz::check_read_back;

// libFuzzer looks this entry point up by its unmangled C name and calls it many times in one
// process, so no state is kept between inputs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // An empty input has no selector byte: data[0] would read out of bounds and size - 1 would wrap
  // to a huge length.
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // The remainder maps all 256 byte values onto a case: 0x23 is 35, and 35 % 16 = 3 picks Skill.
  // Changing the divisor changes which record a stored input reaches.
  switch (data[0] % 16) {
    case 0: check_read_back<visits::MemberVisits>(text); break;
    case 1: check_read_back<insights::Insights>(text); break;
    case 2: check_read_back<diffs::Diff>(text); break;
    case 3: check_read_back<skills::Skill>(text); break;
    case 4: check_read_back<issues::Issue>(text); break;
    case 5: check_read_back<issues::IssueCommentPage>(text); break;
    case 6: check_read_back<refs::Ref>(text); break;
    case 7: check_read_back<assets::Asset>(text); break;
    case 8: check_read_back<media::Media>(text); break;
    case 9: check_read_back<messages::Attachment>(text); break;
    case 10: check_read_back<channels::Owner>(text); break;
    case 11: check_read_back<metrics::PostMetrics>(text); break;
    case 12: check_read_back<pulls::Linked>(text); break;
    case 13: check_read_back<annotations::Annotations>(text); break;
    case 14: check_read_back<ideas::IdeaComment>(text); break;
    // Takes remainder 15 alone, as from bytes 15 or 255; a new case 15 would leave this one
    // unreachable unless the divisor grows too.
    default: check_read_back<publications::Listed>(text); break;
  }
  return 0;
}
