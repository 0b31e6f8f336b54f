#pragma once

// The mirrored skills as an agent's prompt lists them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/skills/handle.h"
#include "desktop/writer/prompt.h"

namespace plovern_lib::skills {

struct PromptSkill {
  std::string name;
  std::string description;
  std::filesystem::path path;  // its SKILL.md
  bool scripts = false;
};

struct PromptSkills {
  std::vector<PromptSkill> entries;
  std::filesystem::path folder;                  // the mirror
  std::optional<std::filesystem::path> scratch;  // where skill scripts may write; unset, so no turn runs them
};

// The enabled skills of the last pass whose folder is a directory (links
// followed), in the server's order.
PromptSkills skills_prompt_section(const SkillsStore& store);

// "Skills"; only for a listing with at least one skill.
prompt::Section render_skills_section(const PromptSkills& skills);

}  // namespace plovern_lib::skills
