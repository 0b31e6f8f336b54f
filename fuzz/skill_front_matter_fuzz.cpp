// Reads arbitrary text as a SKILL.md: a sentence or a document whose name
// passes the name rule and whose fields keep to their lengths.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/skills/front_matter.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace skills = plovern_lib::skills;
  const auto doc = skills::parse_skill_front_matter(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!doc) {
    if (doc.error().empty()) std::abort();
    return 0;
  }
  if (!skills::is_valid_skill_name(doc->front.name)) std::abort();
  if (doc->front.description.empty() || plovern_core::unicode::count_chars(doc->front.description) > 1024)
    std::abort();
  if (doc->front.license && doc->front.license->empty()) std::abort();
  return 0;
}
