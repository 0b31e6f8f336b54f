/*
 * Holds the wording an agent reads about the skill tools as compile-time string views: a
 * description for each tool first, then shorter texts for single values. Most are plain literals,
 * while import_skill and address are joined from a start piece, models::github_web_host, the
 * shared example_path and an end piece, so both show the same example under one host. Some texts
 * name other tools and their keys, so a rename there has to be carried through here by hand.
 * Nothing in these texts enforces a limit or a rule; they only state it.
 */
#pragma once

// The skills tools' texts, whole. The GitHub example address is built from
// the build's GitHub host.

#include <string_view>

#include "desktop/models/github_host.h"

namespace plovern_lib::mcp::skills::texts {

// clang-format off
inline constexpr std::string_view list_skills = "The org's skills, by name, on and off: each teaches you one kind of task, in a SKILL.md with the files it points to. Each has its `name`, its `description` (what it does and when to use it), `enabled` (whether you use it), `compatibility` (what it needs to run) and where it came from (`source`: upload, github or written; `sourceUrl`). Read one with use_skill.";
inline constexpr std::string_view use_skill = "Opens one of the org's skills by its name, to follow it: its SKILL.md whole (`text`: its frontmatter, then its instructions), its other files by path (`files`, read one with read_skill_file), and `folder`, where this computer unpacked it, when it is on. Use it when a task matches the skill's description, before you start, and follow it.";
// The 256 KB is prose with no constant behind it, so a changed limit means editing this sentence.
inline constexpr std::string_view read_skill_file = "Reads one file of one of the org's skills, as text, by its path inside the skill (as use_skill lists them): a reference, a template, an example, a script to learn what it does. Up to 256 KB; only text.";
// Has to agree with update_skill: creating over an existing name drops the other files, while
// updating keeps them.
inline constexpr std::string_view create_skill = "Teaches you a new skill, for the whole org, when the user asks: its `name`, its `description` (what it does and when to use it, which decides when it is used: say both), and its `instructions` in Markdown. Its SKILL.md is written for it. A skill of that name already is saved anew, its other files dropped: change one with update_skill instead. Returns the skill, turned on.";
inline constexpr std::string_view update_skill = "Rewrites one of the org's skills' SKILL.md, when the user asks: `text` is the whole new file, its frontmatter (`---`, `name:`, `description:`, `---`) then its instructions; start from its current one (use_skill) and change only what was asked. Its other files stay; a new name renames it. Only whoever added a skill, or an admin, can. Returns the skill.";
// Stops right after the scheme, inside an open bracket and quote that import_end closes, so the
// host has to follow directly.
inline constexpr std::string_view import_start = "Adds a skill from a folder of a public GitHub repository, by its address (\"https://";
// The leading slash parts it from the host joined in before it. Changing this folder changes both
// import_skill and address.
inline constexpr std::string_view example_path = "/anthropics/skills/tree/main/skills/pptx";
inline constexpr std::string_view import_end = "\"), when the user asks: its SKILL.md and every file in the folder. A skill of that name already is saved anew from it: fetch one again to update it. Returns the skill, turned on.";
// The pieces are template arguments, so each is a named constant declared above rather than a
// literal written in place.
inline constexpr std::string_view import_skill = models::Joined<import_start, models::github_web_host, example_path, import_end>::text;
inline constexpr std::string_view set_skill_enabled = "Turns one of the org's skills on (you, and the proposals' writer, use it) or off (kept, unused), for the whole org, when the user asks. Only whoever added it, or an admin, can. Returns the skill.";
inline constexpr std::string_view remove_skill = "Removes one of the org's skills, its files with it, for the whole org. Only when the user asks; only whoever added it, or an admin, can. To stop using one without losing it, turn it off (set_skill_enabled) instead.";

inline constexpr std::string_view skill_name = "The skill's name, from list_skills: \"brand-carousel\".";
inline constexpr std::string_view listed_name = "The skill's name, from list_skills.";
inline constexpr std::string_view enabled = "true to use it, false to keep it unused.";
inline constexpr std::string_view address_start = "The address of a skill's folder in a public GitHub repository, as the browser shows it:\n\"https://";
inline constexpr std::string_view address_end = "\".";
inline constexpr std::string_view address = models::Joined<address_start, models::github_web_host, example_path, address_end>::text;
inline constexpr std::string_view text = "Its whole new SKILL.md: the frontmatter (`---`, `name:`, `description:`, `---`), then\nits instructions. Start from its current one (use_skill's `text`).";
// The sample keeps the rule it illustrates: 14 characters, lower-case letters around a single
// hyphen.
inline constexpr std::string_view new_name = "Its name: lower-case letters, digits and single hyphens, at most 64, \"brand-carousel\".";
inline constexpr std::string_view description = "What it does and when to use it, at most 1,024 characters, which decides when it is\nused: \"Lays out a LinkedIn carousel in the org's brand. Use when asked for a carousel,\nslides or a document post.\"";
inline constexpr std::string_view instructions = "Its instructions, in Markdown: the steps, the rules, examples of what good looks like.";
inline constexpr std::string_view path = "The file's path inside the skill, as use_skill lists it: \"references/colours.md\".";
// The doubled backslash leaves `\n` as two characters, so the sample reads as JSON does; the
// single `\n` in address_start, text and description is a real line break.
inline constexpr std::string_view skill_text = "A file of a skill, as text: `{ \"text\": \"# Colours\\n…\" }`.";
// clang-format on

}  // namespace plovern_lib::mcp::skills::texts
