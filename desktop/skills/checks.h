#pragma once

// Whether a set of files, or a zip archive of them, is one skill: where its
// top is, which files count, the limits on their number, size and names, and
// its SKILL.md. Everything stays in memory.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "desktop/skills/front_matter.h"

namespace plovern_lib::skills {

struct PackedFile {
  std::string path;  // parts joined by "/"
  std::string contents;
  bool executable = false;
  bool operator==(const PackedFile&) const = default;
};

struct CheckedSkill {
  SkillDocument document;
  std::vector<PackedFile> files;  // SKILL.md among them, sorted by path bytewise
};

inline constexpr std::size_t max_skill_files = 1000;
inline constexpr std::size_t max_skill_bytes = 52'428'800;  // 50 MB unpacked
inline constexpr std::size_t max_archive_entries = 4000;
inline constexpr std::size_t max_skill_path_bytes = 1024;
inline constexpr std::size_t max_skill_name_bytes = 255;

bool is_clutter_path(std::string_view path);
Result<void> check_file_name(std::string_view path);
Result<CheckedSkill> check_skill_folder(std::vector<PackedFile> files);
Result<CheckedSkill> check_skill_archive(std::string_view bytes);

// The files of a zip archive held in memory, read as a stream under the 50 MB
// limit whatever sizes the entries declare. `place` gives an entry's path from
// its name ("/" form), or nothing for an entry to pass over uncounted.
using EntryPlace = std::function<std::optional<std::string>(std::string_view name)>;
Result<std::vector<PackedFile>> unpack_skill_entries(std::string_view bytes, const EntryPlace& place);

}  // namespace plovern_lib::skills
