#pragma once

// The skill that comes with the application, "github": how the agent reads
// the organisation's GitHub repositories with `query_github`. It lives in
// ".bundled" of the mirror folder, which the mirror never touches.

#include <filesystem>
#include <string_view>

#include "desktop/result.h"
#include "desktop/skills/prompt_section.h"

namespace plovern_lib::skills {

extern const std::string_view BUILTIN_GITHUB_SKILL;

// Writes ".bundled/github/SKILL.md" only when its bytes differ from the text.
Result<PromptSkill> write_bundled_github_skill(const std::filesystem::path& mirror_folder);

}  // namespace plovern_lib::skills
