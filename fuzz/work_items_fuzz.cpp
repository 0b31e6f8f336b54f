// Reads the work-item areas' answers and argument records (repositories,
// layers, annotations, diffs, pull requests, labels, issues, projects) from
// arbitrary text, as the cloud's answers and the tools' arguments reach them,
// and parses the text as a repository's name. The first byte picks the
// record; whatever reads must write, and read back from that text and from
// its value, equal.

#include <cstdint>
#include <string_view>

#include "desktop/remote/annotations.h"
#include "desktop/remote/diffs.h"
#include "desktop/remote/github.h"
#include "desktop/remote/issues.h"
#include "desktop/remote/projects.h"
#include "desktop/remote/pulls.h"
#include "desktop/state/github.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib::remote;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 18) {
    case 0: check_read_back<github::Repositories>(text); break;
    case 1: check_read_back<plovern_core::layers::Layers>(text); break;
    case 2: check_read_back<github::NewLayer>(text); break;
    case 3: check_read_back<plovern_core::annotations::Annotation>(text); break;
    case 4: check_read_back<plovern_core::annotations::Reply>(text); break;
    case 5: check_read_back<annotations::NewAnnotation>(text); break;
    case 6: check_read_back<pulls::PullNamed>(text); break;
    case 7: check_read_back<pulls::PullFilter>(text); break;
    case 8: check_read_back<issues::Labels>(text); break;
    case 9: check_read_back<issues::NewIssue>(text); break;
    case 10: check_read_back<issues::IssueChange>(text); break;
    case 11: check_read_back<issues::IssueFilter>(text); break;
    case 12: check_read_back<plovern_core::issues::Project>(text); break;
    case 13: check_read_back<projects::NewProject>(text); break;
    case 14: check_read_back<projects::ProjectChange>(text); break;
    case 15: check_read_back<plovern_core::diffs::Snapshot>(text); break;
    case 16: check_read_back<plovern_core::diffs::Viewed>(text); break;
    default: {
      const auto parsed = plovern_lib::state::parse_repository_name(text);
      if (parsed && (parsed->owner.empty() || parsed->name.empty() || parsed->owner.size() > 39 ||
                     parsed->name.size() > 100))
        plovern_fuzz::fault("a repository name out of its bounds", std::string(text));
      break;
    }
  }
  // clang-format on
  return 0;
}
