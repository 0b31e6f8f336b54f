#include "desktop/platform/held_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "desktop/platform/files.h"

namespace plovern_lib::platform {

namespace fs = std::filesystem;

namespace {

// A file without a name, locked, then linked in: no clean-up can ever see
// it unlocked.
int create_unnamed_then_link(const fs::path& path, mode_t mode) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return fd;
  ::close(fd);
  return -1;
}

}  // namespace

Result<int> create_held_file(const fs::path& path, mode_t mode) {
  if (const int fd = create_unnamed_then_link(path, mode); fd >= 0) return fd;
  // A file system without unnamed files (or no /proc): made by name and
  // locked at once. It also gives the failure's own reason (EEXIST...).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(error_text(errno));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::unlink(path.c_str());
    ::close(fd);
    return std::unexpected(error_text(error));
  }
  return fd;
}

std::size_t remove_unheld_files(const fs::path& folder,
                                const std::function<bool(std::string_view)>& is_ours) {
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return 0;
  DIR* listing = ::fdopendir(folder_fd);
  if (!listing) {
    ::close(folder_fd);
    return 0;
  }
  std::size_t removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (!is_ours(entry->d_name)) continue;
    // Not through a link; a FIFO must not block the open. Open for writing,
    // as file systems that emulate flock by record locks need it.
    const int fd = ::openat(folder_fd, entry->d_name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {
    }, named{};
    // Locked by us, and still the file of that name: its maker is gone.
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino &&
        ::unlinkat(folder_fd, entry->d_name, 0) == 0)
      ++removed;
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}

}  // namespace plovern_lib::platform
