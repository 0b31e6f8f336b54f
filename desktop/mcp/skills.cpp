// The skills tools: see, follow, write and manage the organisation's skills.
#include "desktop/mcp/skills.h"

#include <fmt/format.h>

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/skills.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
// These pair one to one with the PLOVERN_JSON_CODEC_DECLARE lines in skills.h, so a record added
// there needs its line here as well. Skill, Skills, Opened and Removed are answers of these tools
// too, but they are defined elsewhere.
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::SkillArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::EnableSkillArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::ImportSkillArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::UpdateSkillArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::CreateSkillArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::SkillFileArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::skills::SkillText);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace skills {

// Builds the file in three parts: the name goes in bare, the description goes in quoted and
// escaped, and the instructions become the body. Because the name is unquoted, it is checked for
// control characters instead of being escaped. That is its only check here: "My Skill" passes this
// function even though the refusal sentence describes a stricter form.
Result<std::string> written_skill_text(const CreateSkillArgs& args) {
  namespace unicode = plovern_core::unicode;
  // Trimming comes before the check, so a line break at either end is dropped and only one inside
  // the name is refused.
  const auto name = unicode::trim(args.name);
  // Walks code points, not bytes. In UTF-8 the letter É is C3 89, and the byte 89 alone would look
  // like a control character, while its code point U+00C9 is outside both ranges.
  for (std::size_t at = 0; at < name.size();) {
    const auto c = unicode::decode_at(name, at).code_point;
    // Covers the control characters below the space, DEL, and U+0080 to U+009F. A name of "a", a
    // line break and "b" would otherwise end the name line early and leave "b" as a front matter
    // line of its own.
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
      return std::unexpected(fmt::format(
          "it makes no skill: SKILL.md: a skill's name is lower-case letters, digits and hyphens, like "
          "pdf-processing: \"{}\" is not",
          name));
    at += unicode::decode_at(name, at).size;
  }
  std::string text = fmt::format("---\nname: {}\ndescription: \"", name);
  // Going byte by byte is enough here: the four characters escaped are ASCII, and no byte of a
  // longer UTF-8 sequence equals one of them.
  for (char c : unicode::trim(args.description)) {
    switch (c) {
      case '\t': text += "\\t"; break;
      // Written as a backslash and an n, so a description of several lines still takes one line of
      // front matter.
      case '\n': text += "\\n"; break;
      // A bare quote would close the quoted value early, and a bare backslash below would be read
      // as the start of an escape.
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      default: text += c;
    }
  }
  text += "\"\n---\n";
  // Blank instructions add nothing, and the file ends at the closing dashes. Otherwise a blank
  // line sets the body off and it ends in exactly one line break: "Do." is added as a line break,
  // "Do." and a line break.
  if (const auto instructions = unicode::trim(args.instructions); !instructions.empty())
    text += fmt::format("\n{}\n", instructions);
  return text;
}

}  // namespace skills

namespace {

namespace ops = state::skills;
using skills::CreateSkillArgs;
using skills::EnableSkillArgs;
using skills::ImportSkillArgs;
using skills::SkillArgs;
using skills::SkillFileArgs;
using skills::SkillText;
using skills::UpdateSkillArgs;
using skills::written_skill_text;
namespace skill_texts = skills::texts;
using plovern_core::skills::Skill;
using plovern_core::skills::Skills;

Result<Skills> list_skills(AppState& state, std::stop_token stop) {
  auto listed = ops::fetch_skills(state, stop);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return Skills{std::move(*listed)};
}
// The name is passed on untrimmed, unlike in create_skill, so " pdf" doesn't find the skill "pdf".
Result<ops::Opened> use_skill(AppState& state, const SkillArgs& args, std::stop_token stop) {
  return ops::open_skill(state, args.name, stop);
}
// The bare string is wrapped in SkillText so that the answer is a JSON object, such as
// {"text":"notes"}.
Result<SkillText> read_skill_file(AppState& state, const SkillFileArgs& args, std::stop_token stop) {
  auto text = ops::open_skill_file(state, args.name, args.path, stop);
  if (!text) return std::unexpected(std::move(text.error()));
  return SkillText{std::move(*text)};
}
// The text is built first, so a name refused by written_skill_text returns before the state layer
// is called and nothing is sent.
Result<Skill> create_skill(AppState& state, const CreateSkillArgs& args, std::stop_token stop) {
  auto text = written_skill_text(args);
  if (!text) return std::unexpected(std::move(text.error()));
  return ops::create_skill_from_text(state, *text, stop);
}
// The text is the whole SKILL.md and skips written_skill_text, so the caller must supply the front
// matter, with its quoting and escapes.
Result<Skill> update_skill(AppState& state, const UpdateSkillArgs& args, std::stop_token stop) {
  return ops::replace_skill_text(state, args.name, args.text, stop);
}
Result<Skill> import_skill(AppState& state, const ImportSkillArgs& args, std::stop_token stop) {
  return ops::import_github_skill(state, args.address, stop);
}
Result<Skill> set_skill_enabled(AppState& state, const EnableSkillArgs& args, std::stop_token stop) {
  return ops::change_skill_enabled(state, args.name, args.enabled, stop);
}
Result<Removed> remove_skill(AppState& state, const SkillArgs& args, std::stop_token stop) {
  auto removed = ops::delete_skill(state, args.name, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  // Removed is answered only after a successful delete. A failure travels as an error, so this
  // tool doesn't answer Removed{false}.
  return Removed{true};
}

}  // namespace

// clang-format off
const Tool skills_tools_rows[] = {
    tool<Skills, &list_skills>("list_skills", skill_texts::list_skills),
    tool<SkillArgs, ops::Opened, &use_skill>("use_skill", skill_texts::use_skill),
    tool<SkillFileArgs, SkillText, &read_skill_file>("read_skill_file", skill_texts::read_skill_file),
    tool<CreateSkillArgs, Skill, &create_skill>("create_skill", skill_texts::create_skill),
    tool<UpdateSkillArgs, Skill, &update_skill>("update_skill", skill_texts::update_skill),
    tool<ImportSkillArgs, Skill, &import_skill>("import_skill", skill_texts::import_skill),
    tool<EnableSkillArgs, Skill, &set_skill_enabled>("set_skill_enabled", skill_texts::set_skill_enabled),
    tool<SkillArgs, Removed, &remove_skill>("remove_skill", skill_texts::remove_skill),
};
// clang-format on
const ToolTable skills_tools{skills_tools_rows};

}  // namespace plovern_lib::mcp
