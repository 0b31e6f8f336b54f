/*
 * Builds prompt text in two steps, rendering each section and then joining the results, and
 * separately shortens long texts by character count.
 */
#include "desktop/agent/sections.h"

#include <fmt/format.h>

#include "unicode/unicode.h"

namespace plovern_lib::prompt {

std::string join_texts(const std::vector<std::string>& parts, std::string_view by) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // No parts give an empty text, and an empty part keeps its separators: "a", "", "b" by "," is
    // "a,,b".
    if (i) out += by;
    out += parts[i];
  }
  return out;
}

std::string Section::render() const {
  if (heading.empty()) return body;
  return fmt::format("# {}\n\n{}", heading, body);
}

std::string join_sections(const std::vector<Section>& sections) {
  std::vector<std::string> texts;
  texts.reserve(sections.size());
  for (const auto& s : sections) texts.push_back(s.render());
  return join_texts(texts, "\n\n");
}

std::string clip_text(std::string_view text) {
  // Counts characters, not bytes: 300 pass unchanged, while 301 become the first 300 plus "…".
  if (plovern_core::unicode::count_chars(text) <= 300) return std::string(text);
  return fmt::format("{}…", plovern_core::unicode::first_chars(text, 300));
}

}  // namespace plovern_lib::prompt
