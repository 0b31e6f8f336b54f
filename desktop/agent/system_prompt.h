#pragma once

// The system prompt of an agent chat turn: twelve fixed sections, always in
// the same order, then the sections that say what belongs to this member and
// this org, each only when it has something to say.
//
//   auto sections = turn_prompt_sections(settings.instructions, inventory);
//   for (auto& s : skills_prompt_sections(skills)) sections.push_back(std::move(s));
//   if (!repositories.empty()) sections.push_back(repositories_section(repositories));
//   std::string prompt = assemble_system_prompt(sections);
//
// "Skills" and "What you know about the user" are also the proposal writer's.

#include <optional>
#include <string>
#include <vector>

#include "desktop/agent/sections.h"
#include "desktop/knowledge/store.h"
#include "desktop/skills/prompt_section.h"
#include "github/repository.h"

namespace plovern_lib::agent {

// One skill listed to the agent, and the listing with the skills folder.
using SkillEntry = skills::PromptSkill;
using SkillsSection = skills::PromptSkills;

// The twelve sections every prompt opens with, in order.
const std::vector<prompt::Section>& fixed_sections();

// "The user's instructions": the instructions exactly as stored.
prompt::Section instructions_section(std::string_view instructions);
// "What you know about the user": the uploaded files, the saved links and
// the member's folders, each list "(none)" when empty.
prompt::Section knowledge_section(const knowledge::KnowledgeInventory& view);
// "Skills": one line per entry.
prompt::Section skills_section(const SkillsSection& skills);
// "The org's GitHub repositories": one line per repository, a context
// clipped to 300 characters.
prompt::Section repositories_section(const std::vector<plovern_core::github::Repository>& repositories);

// The instructions' section when there are any, then the knowledge's when
// the view lists at least one file, link or folder.
std::vector<prompt::Section> turn_prompt_sections(const std::optional<std::string>& instructions,
                                                  const knowledge::KnowledgeInventory& view);
// "Skills" when at least one skill is listed; otherwise nothing.
std::vector<prompt::Section> skills_prompt_sections(const SkillsSection& skills);
// The fixed sections, then the given ones in order, joined by blank lines.
std::string assemble_system_prompt(const std::vector<prompt::Section>& sections);

}  // namespace plovern_lib::agent
