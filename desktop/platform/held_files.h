#pragma once

// Files that say whether their maker still lives: the maker holds an
// exclusive flock on the file from before its name appears until it closes
// the descriptor, which the kernel does when the process ends, however it
// ends. So a start can clear what dead processes left in a shared folder
// without touching what a living one is using: what it cannot lock is alive.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

#include "desktop/result.h"

namespace plovern_lib::platform {

// Told the new file (its fstat) before its name appears, so that a record of
// it can be made first; where the system cannot make unnamed files, just
// after. A failure undoes the file and is answered.
using BeforeNamed = std::function<Result<void>(const struct stat&)>;

// Creates a new file at `path` (never one already there, never through a
// link) with `mode` from its first byte, and answers its descriptor, open for
// writing with the lock held. The descriptor is close-on-exec: a child that
// outlived us would otherwise keep the file alive.
Result<int> create_held_file(const std::filesystem::path& path, mode_t mode = 0600,
                             const BeforeNamed& before_named = {});

// What a start found at a path a run recorded with its file's device and inode.
enum class LeftFile {
  removed,  // that regular file, unlocked: its maker is gone
  held,     // that file, still locked by a living maker
  other,    // nothing there, another file, or it could not be removed
};
LeftFile remove_unheld_file(const std::filesystem::path& path, dev_t device, ino_t inode);
// The same of the entry `name` of the open folder `folder`: whatever path
// leads there meanwhile, only that folder's entry is looked at.
LeftFile remove_unheld_file_at(int folder, const char* name, dev_t device, ino_t inode);

// Removes each regular file in `folder` (links and folders stay) whose name
// `is_ours` accepts and whose lock nobody holds. Answers how many went.
std::size_t remove_unheld_files(const std::filesystem::path& folder,
                                const std::function<bool(std::string_view)>& is_ours);

}  // namespace plovern_lib::platform
