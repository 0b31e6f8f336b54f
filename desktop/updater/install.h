#pragma once

// Putting a verified release in place of the running executable, and
// starting its successor.

#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::updates {

// The running executable's own path.
std::filesystem::path own_executable();

// Writes `bytes` to a fresh file beside `executable` (created exclusively,
// mode 0700), syncs it and renames it over the executable. On failure, its
// file system keeping a mode its owner cannot run among them, the executable
// is untouched and the fresh file removed.
Result<void> install_executable(const std::filesystem::path& executable,
                                                    std::string_view bytes);

// Starts `executable` with `args` (args[0] becomes its argv[0]) in a session
// of its own, without waiting for it. Signals we ignore are reset for it.
Result<pid_t> start_successor(const std::filesystem::path& executable,
                                                  const std::vector<std::string>& args);

}  // namespace plovern_lib::updates
