#pragma once

// The zip archive written for every save of a skill: deterministic, so one
// folder zipped twice gives the same bytes, and the flag that says whether
// the folder holds anything that may run.

#include <span>
#include <string>

#include "desktop/result.h"
#include "desktop/skills/checks.h"

namespace plovern_lib::skills {

inline constexpr std::size_t max_zipped_skill_bytes = 20'971'520;  // 20 MB

// One deflated entry per file in the given order, made on Unix with mode
// 100755 or 100644, dated 1980-01-01 00:00:00; no folder entries, no comment,
// no ZIP64. The UTF-8 flag only on names beyond ASCII.
Result<std::string> zip_skill_files(std::span<const PackedFile> files);

// Any file executable, inside the top folder "scripts", or with a script's
// extension.
bool skill_has_scripts(std::span<const PackedFile> files);

}  // namespace plovern_lib::skills
