#include "desktop/skills/prompt_section.h"

#include <fmt/format.h>

#include <system_error>

#include "desktop/skills/front_matter.h"
#include "unicode/unicode.h"

namespace plovern_lib::skills {

PromptSkills skills_prompt_section(const SkillsStore& store) {
  PromptSkills out{{}, store.folder, std::nullopt};
  for (const auto& skill : store.listed()) {
    if (!skill.enabled || !is_valid_skill_name(skill.front.name)) continue;
    const auto folder = store.folder / skill.front.name;
    std::error_code ec;
    if (!std::filesystem::is_directory(std::filesystem::status(folder, ec))) continue;
    out.entries.push_back({skill.front.name, skill.front.description, folder / "SKILL.md", skill.scripts});
  }
  return out;
}

prompt::Section render_skills_section(const PromptSkills& skills) {
  std::vector<std::string> lines;
  for (const auto& skill : skills.entries)
    lines.push_back(fmt::format("- {}{}: {} ({})", skill.name, skill.scripts ? ", with scripts" : "",
                                skill.description, plovern_core::unicode::to_valid_utf8(skill.path.string())));
  const std::string list = lines.empty() ? "(none)" : prompt::join_texts(lines, "\n");
  return {"Skills",
          fmt::format("{}\n\nYou can't run programs: when a skill says to run a script, read the script to "
                      "learn what it does, and do that with your own tools, or say what you could not do.",
                      list)};
}

}  // namespace plovern_lib::skills
