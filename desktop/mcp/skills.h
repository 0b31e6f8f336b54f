/*
 * Plain structs carry what a skills tool was called with, and a description beside each one gives
 * the JSON layer its keys, its required fields and the text explaining them. A call's JSON is
 * decoded into the struct by these descriptions before the tool's function runs, so badly shaped
 * arguments never reach the state layer. A field therefore lives in two places, the struct and its
 * description, and both must change together. The codecs are only declared here and are defined in
 * skills.cpp.
 */
#pragma once

// The skills tools' argument records and the one answer of their own.

#include <string>

#include "desktop/mcp/skills_texts.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::mcp::skills {

// Shared by use_skill and remove_skill, so a field added here changes the arguments of both.
struct SkillArgs {
  std::string name;
};
// The description marks enabled as required, so the false here is only a defined starting value
// and not a default offered to callers.
struct EnableSkillArgs {
  std::string name;
  bool enabled = false;
};
struct ImportSkillArgs {
  std::string address;
};
// Here text is a complete SKILL.md with its front matter, where CreateSkillArgs takes the parts
// and leaves the writing to written_skill_text.
struct UpdateSkillArgs {
  std::string name;
  std::string text;
};
// Holds the values as the caller sent them; written_skill_text does the trimming and escaping.
struct CreateSkillArgs {
  std::string name;
  std::string description;
  std::string instructions;
};
// The path is relative to the skill, like "ref/notes.md"; one with an empty segment, like "a//b",
// is refused.
struct SkillFileArgs {
  std::string name;
  std::string path;
};
struct SkillText {
  std::string text;
  bool operator==(const SkillText&) const = default;
};

// The SKILL.md create_skill writes from its three fields, or why the name
// can't stand in a front matter line.
Result<std::string> written_skill_text(const CreateSkillArgs& args);

}  // namespace plovern_lib::mcp::skills

namespace plovern_core::json {
namespace mcp_skills = plovern_lib::mcp::skills;

// Closed means a key not listed is an error: {"name":"pdf","extra":1} fails to decode and
// use_skill isn't run.
template <>
inline constexpr auto description<mcp_skills::SkillArgs> = record<mcp_skills::SkillArgs>(
    "plovern_lib::mcp::skills::SkillArgs", closed, "",
    field("name", &mcp_skills::SkillArgs::name, required, mcp_skills::texts::skill_name));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::SkillArgs);

// The value must be a JSON boolean; "yes" is refused, not converted.
template <>
inline constexpr auto description<mcp_skills::EnableSkillArgs> = record<mcp_skills::EnableSkillArgs>(
    "plovern_lib::mcp::skills::EnableSkillArgs", closed, "",
    field("name", &mcp_skills::EnableSkillArgs::name, required, mcp_skills::texts::listed_name),
    field("enabled", &mcp_skills::EnableSkillArgs::enabled, required, mcp_skills::texts::enabled));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::EnableSkillArgs);

template <>
inline constexpr auto description<mcp_skills::ImportSkillArgs> = record<mcp_skills::ImportSkillArgs>(
    "plovern_lib::mcp::skills::ImportSkillArgs", closed, "",
    field("address", &mcp_skills::ImportSkillArgs::address, required, mcp_skills::texts::address));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::ImportSkillArgs);

template <>
inline constexpr auto description<mcp_skills::UpdateSkillArgs> = record<mcp_skills::UpdateSkillArgs>(
    "plovern_lib::mcp::skills::UpdateSkillArgs", closed, "",
    field("name", &mcp_skills::UpdateSkillArgs::name, required, mcp_skills::texts::listed_name),
    field("text", &mcp_skills::UpdateSkillArgs::text, required, mcp_skills::texts::text));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::UpdateSkillArgs);

// Required means the key must be present, not that it has content: empty instructions are accepted
// and give a file of front matter alone.
template <>
inline constexpr auto description<mcp_skills::CreateSkillArgs> = record<mcp_skills::CreateSkillArgs>(
    "plovern_lib::mcp::skills::CreateSkillArgs", closed, "",
    field("name", &mcp_skills::CreateSkillArgs::name, required, mcp_skills::texts::new_name),
    field("description", &mcp_skills::CreateSkillArgs::description, required, mcp_skills::texts::description),
    field("instructions", &mcp_skills::CreateSkillArgs::instructions, required, mcp_skills::texts::instructions));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::CreateSkillArgs);

template <>
inline constexpr auto description<mcp_skills::SkillFileArgs> = record<mcp_skills::SkillFileArgs>(
    "plovern_lib::mcp::skills::SkillFileArgs", closed, "",
    field("name", &mcp_skills::SkillFileArgs::name, required, mcp_skills::texts::listed_name),
    field("path", &mcp_skills::SkillFileArgs::path, required, mcp_skills::texts::path));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::SkillFileArgs);

// The one answer record here, and the one left open. Its explaining text sits on the record, where
// the argument records leave that empty and explain each field.
template <>
inline constexpr auto description<mcp_skills::SkillText> = record<mcp_skills::SkillText>(
    "plovern_lib::mcp::skills::SkillText", open, mcp_skills::texts::skill_text,
    field("text", &mcp_skills::SkillText::text, required));
PLOVERN_JSON_CODEC_DECLARE(mcp_skills::SkillText);
}  // namespace plovern_core::json
