#pragma once

// Whether a file's flock is free: what a start's clean-up or a second
// instance would find. For tests only.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>

namespace plovern_lib::testing {

// True when another descriptor could take the file's exclusive lock now.
inline bool lock_is_free(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace plovern_lib::testing
