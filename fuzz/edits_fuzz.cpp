// Arbitrary bytes as a text and the JSON of an edit tool's `edits`: the text
// up to the first NUL byte, the edits after it.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "edits/apply.h"
#include "json/record.h"

using namespace plovern_core;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  if (nul == std::string_view::npos) return 0;
  const auto edits = json::from_text<std::vector<edits::Edit>>(input.substr(nul + 1));
  if (!edits) return 0;
  const auto result = edits::edit_text(input.substr(0, nul), *edits);
  if (!result) return 0;
  for (std::size_t i = 1; i < result->hunks.size(); ++i)
    if (result->hunks[i - 1].line > result->hunks[i].line) std::abort();
  for (const auto& hunk : result->hunks)
    if (hunk.line == 0 || hunk.lines.empty()) std::abort();
  (void)json::to_text(edits::Edited{result->hunks});
  return 0;
}
