#pragma once

// The sections every prompt given to Claude Code is made of: a titled section
// renders as "# {heading}\n\n{body}"; one without a heading is its body alone.
// Sections are joined with a blank line between them.

#include <string>
#include <string_view>
#include <vector>

namespace plovern_lib::prompt {

struct Section {
  std::string heading;  // empty for an opening text
  std::string body;
  std::string render() const;
  bool operator==(const Section&) const = default;
};

// The texts with `by` between each two.
std::string join_texts(const std::vector<std::string>& parts, std::string_view by);

// Sections joined with a blank line between them, nothing after the last.
std::string join_sections(const std::vector<Section>& sections);

// At most 300 characters; a longer text is cut there (never inside a
// character) and gets "…".
std::string clip_text(std::string_view text);

}  // namespace plovern_lib::prompt
