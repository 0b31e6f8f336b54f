// Reads the Ideas board's answers (a page of comment threads, whose replies
// nest as deep as the text goes until the reader's depth limit) and the
// argument records of its window commands and tools, from arbitrary text.
// The first byte picks the record; whatever reads must write, and read back
// from that text and from its value, equal.

#include <cstdint>
#include <string_view>

#include "desktop/cloud/paging.h"
#include "desktop/mcp/content.h"
#include "desktop/remote/ideas.h"
#include "ideas/ideas.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 11) {
    case 0: check_read_back<plovern_core::ideas::IdeaCommentPage>(text); break;
    case 1: check_read_back<cloud::IdeaFilter>(text); break;
    case 2: check_read_back<remote::ideas::NewIdea>(text); break;
    case 3: check_read_back<remote::ideas::IdeaChange>(text); break;
    case 4: check_read_back<remote::ideas::Tags>(text); break;
    case 5: check_read_back<mcp::content::IdeasArgs>(text); break;
    case 6: check_read_back<mcp::content::UpdateIdeaArgs>(text); break;
    case 7: check_read_back<mcp::content::EditIdeaArgs>(text); break;
    case 8: check_read_back<mcp::content::MoveIdeaArgs>(text); break;
    case 9: check_read_back<mcp::content::IdeaCommentsArgs>(text); break;
    default: check_read_back<mcp::content::IdeaCommentArgs>(text); break;
  }
  // clang-format on
  return 0;
}
