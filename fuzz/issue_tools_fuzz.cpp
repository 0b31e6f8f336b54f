// Reads the issue and project tools' argument records and the pages of
// issues and projects the cloud answers, from arbitrary text. The first byte
// picks the record; whatever reads must write, and read back from that text
// and from its value, equal.

#include <cstdint>
#include <string_view>

#include "desktop/mcp/issues.h"
#include "desktop/mcp/projects.h"
#include "issues/issue.h"
#include "issues/project.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib::mcp;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 10) {
    case 0: check_read_back<issues::IssuesArgs>(text); break;
    case 1: check_read_back<issues::UpdateIssueArgs>(text); break;
    case 2: check_read_back<issues::EditIssueArgs>(text); break;
    case 3: check_read_back<issues::CommentsArgs>(text); break;
    case 4: check_read_back<issues::CommentArgs>(text); break;
    case 5: check_read_back<projects::ProjectsArgs>(text); break;
    case 6: check_read_back<projects::UpdateProjectArgs>(text); break;
    case 7: check_read_back<projects::EditProjectArgs>(text); break;
    case 8: check_read_back<plovern_core::issues::IssuePage>(text); break;
    default: check_read_back<plovern_core::issues::ProjectPage>(text); break;
  }
  // clang-format on
  return 0;
}
