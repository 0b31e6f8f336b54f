#pragma once

// The organisation's skills as an agent's prompt lists them, and the mirror
// that keeps them on this computer. Until the mirror lands no skill is
// listed, and bringing it up to date has nothing to do.

#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/skills/handle.h"
#include "desktop/writer/prompt.h"

namespace plovern_lib::skills {

struct SkillEntry {
  std::string name;
  std::string description;
  std::filesystem::path path;  // its SKILL.md
  bool scripts = false;
};

struct SkillsSection {
  std::vector<SkillEntry> entries;
  std::filesystem::path folder;                  // the mirror
  std::optional<std::filesystem::path> scratch;  // where skill scripts may write
};

Result<void> mirror_org_skills(const SkillsStore& store, const cloud::OrgSession& session,
                                                   std::stop_token stop = {});

SkillsSection skills_prompt_section(const SkillsStore& store);

// "Skills"; only for a listing with at least one skill.
prompt::Section render_skills_section(const SkillsSection& skills);

}  // namespace plovern_lib::skills
