#pragma once

// The skills mirror: a copy on this computer of every enabled skill of the
// organisation, one folder per skill in the store's folder, for Claude Code
// to read. One pass at a time brings it up to date with the server.

#include <filesystem>
#include <map>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/skills/handle.h"
#include "skills/skill.h"

namespace plovern_lib::skills {

using plovern_core::skills::Skill;
using MirroredVersions = std::map<std::string, std::string>;  // skill name -> version unpacked

inline constexpr std::size_t skill_download_group = 4;

// The enabled skills, in list order, whose version is not recorded or whose
// folder is no directory (links followed).
std::vector<Skill> skills_to_download(const std::vector<Skill>& skills, const MirroredVersions& versions,
                                      const std::filesystem::path& folder);

// ".versions.json": anything but one object of strings reads as empty.
MirroredVersions read_versions_file(const std::filesystem::path& folder);
std::string versions_file_text(const MirroredVersions& versions);
Result<void> write_versions_file(const std::filesystem::path& folder, const MirroredVersions& versions);

// Entries that are directories (links followed) with valid Unicode names not
// beginning with ".".
Result<std::vector<std::string>> list_mirror_folders(const std::filesystem::path& folder);
std::vector<std::string> stale_folder_names(const std::vector<std::string>& names, const std::vector<Skill>& skills);
// Removes the entry with everything in it; a link goes, never its target.
Result<void> remove_folder_if_present(const std::filesystem::path& folder, const std::string& name);

Result<void> mirror_org_skills(const SkillsStore& store, const cloud::OrgSession& session, std::stop_token stop = {});

}  // namespace plovern_lib::skills
