#pragma once

// The settings that would let the agent run a skill's scripts inside Claude
// Code's own sandbox: sandboxed only, no network, one folder to write, and
// of the home folder only the given folders and the script runtimes' places.
// Nothing passes them yet: no listing of skills carries a working folder.

#include <filesystem>
#include <vector>

#include "json/json.h"

namespace plovern_lib::skills {

nlohmann::ordered_json build_sandbox_settings(const std::filesystem::path& working_folder,
                                              const std::vector<std::filesystem::path>& folders_to_read);

}  // namespace plovern_lib::skills
