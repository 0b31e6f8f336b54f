// Checks arbitrary bytes as a skill's zip archive: a sentence, or files that
// keep to every limit and name rule.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/skills/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace skills = plovern_lib::skills;
  const auto checked = skills::check_skill_archive(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!checked) return 0;
  std::size_t total = 0;
  bool top = false;
  for (const auto& file : checked->files) {
    if (!skills::check_file_name(file.path) || skills::is_clutter_path(file.path)) std::abort();
    total += file.contents.size();
    top = top || file.path == "SKILL.md";
  }
  if (!top || total > skills::max_skill_bytes || checked->files.size() > skills::max_skill_files) std::abort();
  return 0;
}
