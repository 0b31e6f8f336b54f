#pragma once

// The operations on the organisation's skills: listing, opening one to
// follow it, reading one of its files, turning it on or off, removing it,
// writing, rewriting, uploading, importing and publishing one. A skill is
// named by its `name`; each operation finds it in a fresh list.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "json/describe.h"
#include "skills/skill.h"

namespace plovern_lib::shell {
class Shell;
}

namespace plovern_lib {
class AppState;
namespace skills {
struct CheckedSkill;
}
namespace cloud {
struct OrgSession;
}
namespace state::skills {

using plovern_core::skills::Skill;
using plovern_core::skills::Source;

struct SkillFile {
  std::string path;
  std::uint64_t bytes = 0;
  bool executable = false;
  bool operator==(const SkillFile&) const = default;
};

struct Opened {
  Skill skill;
  std::string text;
  std::vector<SkillFile> files;
  std::optional<std::string> folder;
  bool operator==(const Opened&) const = default;
};

inline constexpr std::size_t max_skill_file_text = 262'144;

Result<std::vector<Skill>> fetch_skills(AppState& state, std::stop_token stop = {});
Result<Skill> find_skill_by_name(const cloud::OrgSession& session, std::string_view name, std::stop_token stop = {});
Result<Opened> open_skill(AppState& state, std::string_view name, std::stop_token stop = {});
Result<std::string> open_skill_file(AppState& state, std::string_view name, std::string_view path,
                                    std::stop_token stop = {});
Result<Skill> change_skill_enabled(AppState& state, std::string_view name, bool enabled, std::stop_token stop = {});
Result<void> delete_skill(AppState& state, std::string_view name, std::stop_token stop = {});
Result<Skill> create_skill_from_text(AppState& state, std::string_view text, std::stop_token stop = {});
Result<Skill> replace_skill_text(AppState& state, std::string_view name, std::string_view text,
                                 std::stop_token stop = {});
Result<Skill> unpack_skill_upload(AppState& state, std::string_view file_name, std::string_view bytes,
                                  std::stop_token stop = {});
// The window's way: a skill's .zip, .skill or SKILL.md chosen in the
// shell's dialog, then unpack_skill_upload; none when the dialog closed.
Result<std::optional<Skill>> pick_skill(AppState& state, shell::Shell& shell, std::stop_token stop = {});
Result<Skill> publish_skill_folder(AppState& state, plovern_lib::skills::CheckedSkill folder,
                                   std::optional<std::string> source_url, Source source, std::stop_token stop = {});
Result<Skill> import_github_skill(AppState& state, std::string_view address, std::stop_token stop = {});

// The checked folder zipped (at most 20 MB) and sent as a new skill, or as a
// new version of `existing`.
Result<Skill> send_skill_zip(const cloud::OrgSession& session, const plovern_lib::skills::CheckedSkill& folder,
                             const Skill* existing, Source source, std::optional<std::string> source_url,
                             std::stop_token stop = {});

}  // namespace state::skills
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::skills::SkillFile> = [] {
  using T = plovern_lib::state::skills::SkillFile;
  return record<T>("plovern_lib::state::skills::SkillFile", open, "One of a skill's files, without its bytes.",
                   field("path", &T::path, required, "Its path inside the skill: \"scripts/layout.py\"."),
                   field("bytes", &T::bytes, required),
                   field("executable", &T::executable, required, "Whether it may run as a program (a script)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::skills::SkillFile);

template <>
inline constexpr auto description<plovern_lib::state::skills::Opened> = [] {
  using T = plovern_lib::state::skills::Opened;
  return record<T>(
      "plovern_lib::state::skills::Opened", open,
      "A skill opened: what it is, its SKILL.md, and its other files, by path, for Claude to read\none at a time "
      "(`read_skill_file`).",
      field("skill", &T::skill, required), field("text", &T::text, required, "Its SKILL.md, whole: its frontmatter, then its instructions."),
      field("files", &T::files, required),
      field("folder", &T::folder, optional,
            "Where this desktop unpacked it, for Claude Code to read and run its files from;\n`None` while it is "
            "off, or not unpacked yet."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::skills::Opened);
}  // namespace plovern_core::json
