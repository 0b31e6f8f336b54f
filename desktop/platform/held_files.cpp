#include "desktop/platform/held_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include "desktop/platform/files.h"

namespace plovern_lib::platform {

namespace fs = std::filesystem;

namespace {

Result<void> tell(int fd, const BeforeNamed& before_named) {
  if (!before_named) return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return std::unexpected(error_text(errno));
  return before_named(st);
}

// A file without a name, locked, then linked in: no clean-up can ever see
// it unlocked. None when the system cannot make one so.
std::optional<Result<int>> create_unnamed_then_link(const fs::path& path, mode_t mode,
                                                    const BeforeNamed& before_named) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) return std::nullopt;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (auto told = tell(fd, before_named); !told) {
    ::close(fd);
    return std::unexpected(std::move(told.error()));
  }
  const std::string self = fmt::format("/proc/self/fd/{}", fd);
  if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return fd;
  const int error = errno;
  ::close(fd);
  // Without /proc the name is made the other way; a name taken is taken.
  if (error == ENOENT) return std::nullopt;
  return std::unexpected(error_text(error));
}

// The entry `name` of the folder, when it is a regular file (and the one
// `expected` names, when given) that nobody has locked, is unlinked.
LeftFile remove_if_unheld(int folder_fd, const char* name, const struct stat* expected) {
  // Not through a link; a FIFO must not block the open. Open for writing,
  // as file systems that emulate flock by record locks need it.
  const int fd = ::openat(folder_fd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LeftFile::other;
  const auto same = [](const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
  };
  struct stat opened {
  }, named{};
  LeftFile found = LeftFile::other;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && (!expected || same(opened, *expected))) {
    // Locked by us, and still the file of that name: its maker is gone.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
      found = errno == EWOULDBLOCK ? LeftFile::held : LeftFile::other;
    else if (::fstatat(folder_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && same(named, opened) &&
             ::unlinkat(folder_fd, name, 0) == 0)
      found = LeftFile::removed;
  }
  ::close(fd);
  return found;
}

}  // namespace

Result<int> create_held_file(const fs::path& path, mode_t mode, const BeforeNamed& before_named) {
  if (auto made = create_unnamed_then_link(path, mode, before_named)) return std::move(*made);
  // A file system without unnamed files (or no /proc): made by name and
  // locked at once.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return std::unexpected(error_text(errno));
  auto undo = [&](std::string why) -> Result<int> {
    ::unlink(path.c_str());
    ::close(fd);
    return std::unexpected(std::move(why));
  };
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return undo(error_text(errno));
  if (auto told = tell(fd, before_named); !told) return undo(std::move(told.error()));
  return fd;
}

LeftFile remove_unheld_file(const fs::path& path, dev_t device, ino_t inode) {
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return LeftFile::other;
  const LeftFile found = remove_unheld_file_at(folder_fd, path.filename().c_str(), device, inode);
  ::close(folder_fd);
  return found;
}

LeftFile remove_unheld_file_at(int folder, const char* name, dev_t device, ino_t inode) {
  struct stat expected {};
  expected.st_dev = device;
  expected.st_ino = inode;
  return remove_if_unheld(folder, name, &expected);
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
  while (const dirent* entry = ::readdir(listing))
    if (is_ours(entry->d_name) && remove_if_unheld(folder_fd, entry->d_name, nullptr) == LeftFile::removed)
      ++removed;
  ::closedir(listing);
  return removed;
}

}  // namespace plovern_lib::platform
