#pragma once

// Files that say whether their maker still lives: the maker holds an
// exclusive flock on the file from before its name appears until it closes
// the descriptor, which the kernel does when the process ends, however it
// ends. So a start can clear what dead processes left in a shared folder
// without touching what a living one is using: what it cannot lock is alive.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::platform {

// Creates a new file at `path` (never one already there, never through a
// link) with `mode` from its first byte, and answers its descriptor, open for
// writing with the lock held. The descriptor is close-on-exec: a child that
// outlived us would otherwise keep the file alive.
Result<int> create_held_file(const std::filesystem::path& path, mode_t mode = 0600);

// Removes each regular file in `folder` (links and folders stay) whose name
// `is_ours` accepts and whose lock nobody holds. Answers how many went.
std::size_t remove_unheld_files(const std::filesystem::path& folder,
                                const std::function<bool(std::string_view)>& is_ours);

}  // namespace plovern_lib::platform
