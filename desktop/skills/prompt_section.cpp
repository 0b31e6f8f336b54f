/*
 * Copies the store's list into prompt entries, passing over skills that are disabled, badly named
 * or without their own folder in the mirror.
 */
#include "desktop/skills/prompt_section.h"

#include <system_error>

#include "desktop/skills/front_matter.h"

namespace plovern_lib::skills {

PromptSkills skills_prompt_section(const SkillsStore& store) {
  PromptSkills out{{}, store.folder, std::nullopt};
  for (const auto& skill : store.listed()) {
    // The name becomes a path component below, so it is checked first.
    if (!skill.enabled || !is_valid_skill_name(skill.front.name)) continue;
    const auto folder = store.folder / skill.front.name;
    std::error_code ec;
    // A missing folder fails this test too, without throwing.
    if (!std::filesystem::is_directory(std::filesystem::symlink_status(folder, ec))) continue;
    out.entries.push_back({skill.front.name, skill.front.description, folder / "SKILL.md", skill.scripts});
  }
  return out;
}

}  // namespace plovern_lib::skills
