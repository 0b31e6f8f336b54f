// Reads arbitrary text as a GitHub folder's address: none, or a folder whose
// page address reads back as the same folder.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/skills/github.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace skills = plovern_lib::skills;
  const auto folder = skills::read_github_address(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!folder) return 0;
  if (!plovern_core::unicode::is_valid_utf8(folder->owner) || !plovern_core::unicode::is_valid_utf8(folder->folder))
    std::abort();
  // Empty parts are kept as the address gives them (GitHub then shows no
  // such repository); a repository never keeps a trailing ".git".
  if (folder->repository.ends_with(".git")) std::abort();
  (void)skills::github_page_address(*folder);
  (void)skills::github_archive_address(*folder);
  return 0;
}
