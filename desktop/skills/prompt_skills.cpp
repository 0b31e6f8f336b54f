/*
 * Renders a skills listing as a prompt section. The listing built here is always empty, with just
 * the mirror's folder set, and the mirroring call succeeds at once without using its arguments.
 */
#include "desktop/skills/prompt_skills.h"

#include <fmt/format.h>

#include "desktop/result.h"

namespace plovern_lib::skills {

Result<void> mirror_org_skills(const SkillsStore&, const cloud::OrgSession&,
                                                   std::stop_token) {
  return {};
}

SkillsSection skills_prompt_section(const SkillsStore& store) {
  return {{}, store.skills, std::nullopt};
}

prompt::Section render_skills_section(const SkillsSection& skills) {
  std::vector<std::string> lines;
  // A skill "pdf" with scripts gives "- pdf, with scripts: Does pdf. (<path>)"; without them the
  // middle part is empty.
  for (const auto& skill : skills.entries)
    lines.push_back(fmt::format("- {}{}: {} ({})", skill.name, skill.scripts ? ", with scripts" : "",
                                skill.description, skill.path.string()));
  const std::string list = lines.empty() ? "(none)" : prompt::join_texts(lines, "\n");
  return {"Skills",
          fmt::format("{}\n\nYou can't run programs: when a skill says to run a script, read the script to "
                      "learn what it does, and do that with your own tools, or say what you could not do.",
                      list)};
}

}  // namespace plovern_lib::skills
