/*
 * Holds what the app knows of a skill apart from its files, and maps it to and from JSON. In C++
 * the front matter is a struct of its own inside the Skill, while in JSON its keys stand beside
 * the Skill's, right after `id`. The descriptions below drive both the codecs, which skill.cpp
 * compiles, and the published schema. The order of their entries is the order in which keys are
 * written.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::skills {

// Read and written as lower-case text. A new value also needs its text in the enumeration below:
// reading refuses a text not listed there, as it does `zip`.
enum class Source { upload, github, written };

// What a skill says of itself in its SKILL.md, each part kept trimmed. It
// stands flattened among the Skill's own fields.
struct Frontmatter {
  std::string name;
  std::string description;
  // A missing key reads as empty, and an empty one is written as null rather than left out.
  std::optional<std::string> license;
  std::optional<std::string> compatibility;
  bool operator==(const Frontmatter&) const = default;
};

struct Skill {
  std::string id;
  // Nested only in C++. JSON that carries a `front` object instead of the flat keys fails with a
  // missing `name`.
  Frontmatter front;
  // The defaults here serve a Skill built in code. In JSON only the license, the compatibility and
  // the source URL may be left out.
  Source source = Source::upload;
  std::optional<std::string> source_url;
  bool enabled = false;
  bool scripts = false;
  std::string version;  // the latest archive's id; a different local one is stale
  std::int64_t bytes = 0;
  std::string created_by;
  std::string updated_by;
  // Milliseconds of Unix time, as the thirteen digits of the example below (1792000000000) show;
  // the same goes for `updated_at`.
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Compares every member, front matter and times included, so two copies that differ only in
  // `updated_at` are unequal.
  bool operator==(const Skill&) const = default;
};

// An object around the list instead of a bare array. Its one key is required, so a reply without
// it is an error and not an empty list.
struct Skills {
  std::vector<Skill> skills;
  bool operator==(const Skills&) const = default;
};

}  // namespace plovern_core::skills

namespace plovern_core::json {
template <>
inline constexpr auto description<skills::Source> = enumeration<skills::Source>(
    "plovern_core::skills::Source", value(skills::Source::upload, "upload"), value(skills::Source::github, "github"),
    value(skills::Source::written, "written"));
PLOVERN_JSON_CODEC_DECLARE(skills::Source);

// These keys land among the Skill's own, so a new field here must not take a name the Skill
// already uses, such as `version`.
template <>
inline constexpr auto description<skills::Frontmatter> = record<skills::Frontmatter>(
    "plovern_core::skills::Frontmatter", open,
    "What a skill says of itself in its `SKILL.md`'s frontmatter, as kept: each part trimmed.",
    field("name", &skills::Frontmatter::name, required,
          "Lower-case letters, digits and single hyphens: \"brand-carousel\". Unique in the org."),
    field("description", &skills::Frontmatter::description, required,
          "What it does and when to use it, which Claude reads to decide whether to use it: \"Lays\n"
          "out a LinkedIn carousel in the org's brand. Use when asked for a carousel or slides.\""),
    field("license", &skills::Frontmatter::license, optional, "The license it is under, when it says."),
    field("compatibility", &skills::Frontmatter::compatibility, optional,
          "What it needs to run, when it says: \"Requires Python 3 and pandas\"."));
PLOVERN_JSON_CODEC_DECLARE(skills::Frontmatter);

// Open, so a key it does not name is skipped. The JSON keys are spelled out apart from the members
// (`sourceUrl` for `source_url`), so renaming a member leaves the format as it is. The field texts
// go into the schema, and skill_test.cpp repeats them in its golden copy: change both together.
template <>
inline constexpr auto description<skills::Skill> = record<skills::Skill>(
    "plovern_core::skills::Skill", open,
    "One of the org's skills, its files apart (in its archive). In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"name\": \"brand-carousel\", \"description\": \"Lays out a carousel …\",\n"
    "  \"license\": null, \"compatibility\": \"Requires Python 3\", \"source\": \"github\",\n"
    "  \"sourceUrl\": \"https://github.com/acme/skills/tree/main/brand-carousel\", \"enabled\": true,\n"
    "  \"scripts\": true, \"version\": \"…\", \"bytes\": 48213, \"createdBy\": \"<user>\", \"updatedBy\": \"<user>\",\n"
    "  \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000 }\n"
    "```",
    field("id", &skills::Skill::id, required), flatten(&skills::Skill::front),
    field("source", &skills::Skill::source, required),
    field("sourceUrl", &skills::Skill::source_url, optional,
          "The GitHub address it was fetched from, when it came from one."),
    field("enabled", &skills::Skill::enabled, required,
          "Whether the agent and the writer use it: one may be turned off without losing it."),
    field("scripts", &skills::Skill::scripts, required,
          "Whether it holds scripts, which the agent may run in a sandbox: a skill that does is\n"
          "added and saved only by an admin, as each member's agent runs them."),
    field("version", &skills::Skill::version, required,
          "Its archive's id, new with every save: a desktop that unpacked this version has it."),
    field("bytes", &skills::Skill::bytes, required, "How big its archive is, zipped."),
    field("createdBy", &skills::Skill::created_by, required,
          "The member who added it, and the one who saved its latest version."),
    field("updatedBy", &skills::Skill::updated_by, required),
    field("createdAt", &skills::Skill::created_at, required), field("updatedAt", &skills::Skill::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(skills::Skill);

template <>
inline constexpr auto description<skills::Skills> = record<skills::Skills>(
    "plovern_core::skills::Skills", open, "The org's skills: `{ \"skills\": [ … ] }`.",
    field("skills", &skills::Skills::skills, required,
          "The org's skills, by name. Never paged: there are at most [`MAX_SKILLS`], and every prompt\n"
          "lists them all."));
PLOVERN_JSON_CODEC_DECLARE(skills::Skills);
}  // namespace plovern_core::json
