// Reads the pull-request tools' argument records and the differ's progress
// from arbitrary text, as an agent's calls reach them, and GitHub's answer
// to a query as the relay hands it over. The first byte picks the reader;
// whatever reads must write, and read back from that text and from its
// value, equal; an answer read is never past the size limit, and one that
// cannot be read never shows the session token its request carried.

#include <cstdint>
#include <string_view>

#include "desktop/differ/progress.h"
#include "desktop/mcp/github.h"
#include "desktop/mcp/pulls.h"
#include "json/record.h"
#include "read_back.h"

using namespace plovern_lib::mcp;
using plovern_fuzz::check_read_back;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 8) {
    case 0: check_read_back<pulls::SearchArgs>(text); break;
    case 1: check_read_back<pulls::LinkArgs>(text); break;
    case 2: check_read_back<pulls::DiffFilesArgs>(text); break;
    case 3: check_read_back<pulls::MarkArgs>(text); break;
    case 4: check_read_back<pulls::PullFilesArgs>(text); break;
    case 5: check_read_back<pulls::Building>(text); break;
    case 6: check_read_back<plovern_lib::differ::progress::Progress>(text); break;
    default: {
      auto value = plovern_core::json::from_text<plovern_core::json::Json>(text);
      if (!value) break;
      constexpr std::string_view token = "tok-fuzz-session";
      auto read = github::read_github_answer(*value, {std::string(token)});
      if (read && github::scalar_count(plovern_core::json::to_text(*read)) > github::answer_limit)
        plovern_fuzz::fault("an answer past the limit was read", std::string(text));
      if (!read && read.error().find(token) != std::string::npos)
        plovern_fuzz::fault("a failure shows the request's token", read.error());
      break;
    }
  }
  // clang-format on
  return 0;
}
