/*
 * Builds the system prompt as a list of headed sections and joins them into one text at the end.
 * The section builders turn stored data into Markdown under an introduction from the texts header,
 * and the functions that return lists decide whether such a section is wanted. The caller gathers
 * the sections in order and hands them to assemble_system_prompt, which puts the fixed ones first.
 * The fixed list is the only state kept between calls.
 */
#include "desktop/agent/system_prompt.h"

#include <fmt/format.h>

#include "desktop/agent/system_prompt_texts.h"
#include "unicode/unicode.h"

namespace plovern_lib::agent {

namespace {

// Without the placeholder an empty list would leave its label with nothing under it.
std::string section_list(const std::vector<std::string>& lines) {
  return lines.empty() ? std::string("(none)") : prompt::join_texts(lines, "\n");
}

std::string folder_count(std::uint64_t count) {
  if (count == 0) return "no files";
  if (count == 1) return "1 file";
  return fmt::format("{} files", count);
}

// With 250 files of which 100 are listed, the block is a line saying "250 files", 100 indented
// names, then "and 150 more". An empty folder gives the first line alone.
std::string folder_block(const knowledge::InventoryFolder& folder) {
  std::string block = fmt::format("- {}, {}:", folder.path, folder_count(folder.count));
  for (const auto& name : folder.files) block += fmt::format("\n  - {}", name);
  // Testing first also keeps the unsigned subtraction from wrapping round.
  if (folder.count > folder.files.size())
    block += fmt::format("\n  - and {} more: find them with Glob", folder.count - folder.files.size());
  return block;
}

}  // namespace

const std::vector<prompt::Section>& fixed_sections() {
  // Built once, on the first call, even with several threads, and kept until the program ends, so
  // the returned reference stays valid.
  static const std::vector<prompt::Section> sections = {
      {"", std::string(texts::opening)},
      {std::string(texts::how_you_work_heading), std::string(texts::how_you_work)},
      {std::string(texts::notes_about_leads_heading), std::string(texts::notes_about_leads)},
      {std::string(texts::revising_a_proposal_heading), std::string(texts::revising_a_proposal)},
      {std::string(texts::writing_for_the_org_heading), std::string(texts::writing_for_the_org)},
      {std::string(texts::the_orgs_posts_heading), std::string(texts::the_orgs_posts)},
      {std::string(texts::work_issues_and_projects_heading), std::string(texts::work_issues_and_projects)},
      {std::string(texts::setting_up_a_strategy_heading), std::string(texts::setting_up_a_strategy)},
      {std::string(texts::what_the_app_knows_heading), std::string(texts::what_the_app_knows)},
      {std::string(texts::the_orgs_skills_heading), std::string(texts::the_orgs_skills)},
      {std::string(texts::the_open_page_heading), std::string(texts::the_open_page)},
      {std::string(texts::output_rules_heading), std::string(texts::output_rules)},
  };
  return sections;
}

// The instructions follow the introduction untrimmed, so a line break at their end goes into the
// section.
prompt::Section instructions_section(std::string_view instructions) {
  return {"The user's instructions", fmt::format("{}\n\n{}", texts::instructions_intro, instructions)};
}

// All three lists are printed once the section exists: a view with only files shows "(none)" for
// links and folders.
prompt::Section knowledge_section(const knowledge::KnowledgeInventory& view) {
  std::vector<std::string> files, links, folders;
  for (const auto& file : view.files) files.push_back(fmt::format("- files/{}", file));
  // With a title the line reads "- links/k2.pdf: Our pricing, from …"; without one, "-
  // links/k1.md: from …".
  for (const auto& link : view.links)
    links.push_back(link.title ? fmt::format("- links/{}: {}, from {}", link.file, *link.title, link.url)
                               : fmt::format("- links/{}: from {}", link.file, link.url));
  for (const auto& folder : view.folders) folders.push_back(folder_block(folder));
  return {
      "What you know about the user",
      fmt::format("{}\n\nFiles they uploaded, in your working folder:\n{}"
                  "\n\nPages they linked to, saved in your working folder:\n{}"
                  "\n\nTheir own folders:\n{}",
                  texts::knowledge_intro, section_list(files), section_list(links), section_list(folders))};
}

// Has no placeholder for an empty list; skills_prompt_sections leaves the whole section out
// instead.
prompt::Section skills_section(const SkillsSection& skills) {
  std::vector<std::string> lines;
  // A path may hold bytes that aren't valid UTF-8, so it is converted before it joins the prompt.
  for (const auto& skill : skills.entries)
    lines.push_back(fmt::format("- **{}** ({}{}): {}", skill.name,
                                plovern_core::unicode::to_valid_utf8(skill.path.string()),
                                skill.scripts ? ", with scripts" : "", skill.description));
  return {"Skills", fmt::format("{}\n\n{}\n\n{}", texts::skills_intro, texts::no_programs_rule,
                                prompt::join_texts(lines, "\n"))};
}

prompt::Section repositories_section(const std::vector<plovern_core::github::Repository>& repositories) {
  std::vector<std::string> lines;
  for (const auto& r : repositories) {
    std::string line = fmt::format("- **{}/{}**: {}", r.owner, r.name, r.description);
    if (r.context) line += fmt::format(" {}", prompt::clip_text(*r.context));
    lines.push_back(std::move(line));
  }
  return {"The org's GitHub repositories",
          fmt::format("{}\n\n{}", texts::repositories_intro, prompt::join_texts(lines, "\n"))};
}

std::vector<prompt::Section> turn_prompt_sections(const std::optional<std::string>& instructions,
                                                  const knowledge::KnowledgeInventory& view) {
  std::vector<prompt::Section> out;
  if (instructions) out.push_back(instructions_section(*instructions));
  if (!view.empty()) out.push_back(knowledge_section(view));
  return out;
}

std::vector<prompt::Section> skills_prompt_sections(const SkillsSection& skills) {
  if (skills.entries.empty()) return {};
  return {skills_section(skills)};
}

std::string assemble_system_prompt(const std::vector<prompt::Section>& sections) {
  // A copy, because the fixed list is shared and must stay as it is for the next prompt.
  std::vector<prompt::Section> all = fixed_sections();
  all.insert(all.end(), sections.begin(), sections.end());
  return prompt::join_sections(all);
}

}  // namespace plovern_lib::agent
