#pragma once

// The front matter of a SKILL.md: the lines between two `---` lines that name
// and describe a skill. A small fixed grammar in the style of YAML, read in
// full here; text outside it is refused with a sentence for the author, never
// read some other way.

#include <string>
#include <string_view>

#include "desktop/result.h"
#include "skills/skill.h"

namespace plovern_lib::skills {

using SkillFrontMatter = plovern_core::skills::Frontmatter;

struct SkillDocument {
  SkillFrontMatter front;
  std::string instructions;  // everything after the closing `---` line
  bool operator==(const SkillDocument&) const = default;
};

inline constexpr std::size_t max_skill_name_chars = 64;

// One to 64 characters, each a lower-case ASCII letter, digit or hyphen; no
// hyphen first or last, no two in a row.
bool is_valid_skill_name(std::string_view name);

Result<SkillDocument> parse_skill_front_matter(std::string_view text);

}  // namespace plovern_lib::skills
