#pragma once

// The mirrored skills as an agent's prompt lists them.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/skills/handle.h"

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

// The enabled skills of the last pass whose folder is a directory, not a
// link to one, in the server's order. The store's lock is held only while
// its list is copied.
PromptSkills skills_prompt_section(const SkillsStore& store);

}  // namespace plovern_lib::skills
