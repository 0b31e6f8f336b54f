#include "desktop/platform/files.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "desktop/result.h"

namespace plovern_lib::platform {

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string error_text(int error) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text;
}

namespace {

std::string failed(std::string_view what, const std::filesystem::path& path, int error) {
  return fmt::format("{} {} failed: {}", what, path.string(), error_text(error));
}

void sync_folder(const std::filesystem::path& file) {
  auto folder = file.parent_path();
  if (folder.empty()) folder = ".";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::atomic<ModeSetter> mode_setter{::fchmod};
std::atomic<ModeKeptTeller> mode_kept_teller{nullptr};

// What a chmod by the owner meets where the file system itself has no modes
// to set, or none it may change.
bool modes_refused(int error) {
  return error == EPERM || error == EROFS || error == ENOTSUP || error == EOPNOTSUPP;
}

// Sets a file just made or opened to `mode`: a mode its file system keeps
// instead is kept, and told when it is not the one asked, unless the file is
// to be run and its owner could not run it.
Result<void> set_file_mode(int fd, const std::filesystem::path& told_as, mode_t mode, WrittenFor use) {
  auto set = set_mode(fd, told_as, mode);
  if (!set) return std::unexpected(std::move(set.error()));
  if (!*set) return {};
  const ModeKept& kept = **set;
  if (use == WrittenFor::running && (kept.mode & S_IXUSR) == 0)
    return std::unexpected(fmt::format(
        "{}; the mode its file system gives ({:o}) does not let its owner run it", kept.cause, kept.mode));
  tell_mode_kept(kept, told_as, mode);
  return {};
}

}  // namespace

ModeSetter replace_mode_setter(ModeSetter setter) {
  return mode_setter.exchange(setter);
}

ModeKeptTeller tell_modes_kept_to(ModeKeptTeller teller) {
  return mode_kept_teller.exchange(teller);
}

void tell_mode_kept(const ModeKept& kept, const std::filesystem::path& file, mode_t asked) {
  if (kept.mode == (asked & 07777)) return;
  if (const auto teller = mode_kept_teller.load()) teller(kept, file);
}

Result<std::optional<ModeKept>> set_mode(int fd, const std::filesystem::path& path, mode_t mode) {
  mode &= 07777;
  const int error = mode_setter.load()(fd, mode) == 0 ? 0 : errno;
  if (error != 0 && !modes_refused(error)) return std::unexpected(failed("chmod of", path, error));
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return std::unexpected(error != 0 ? failed("chmod of", path, error) : failed("fstat of", path, errno));
  // Some file systems answer every change with success and change nothing
  // (vfat's `quiet`, ntfs-3g without `permissions`): only the mode read back
  // tells.
  const mode_t given = info.st_mode & 07777;
  if (error == 0 && given == mode) return std::nullopt;
  std::string cause = error != 0
                          ? failed("chmod of", path, error)
                          : fmt::format("chmod of {} to {:o} succeeded but its file system kept its own mode",
                                        path.string(), mode);
  if (info.st_uid != ::getuid()) return std::unexpected(std::move(cause));
  // The user chose to keep it there (a FAT stick, a bindfs mount): it works,
  // only with the mode its file system gives.
  std::string warning = fmt::format("{}; the {} is used with the mode its file system gives ({:o})", cause,
                                    S_ISDIR(info.st_mode) ? "folder" : "file", given);
  return ModeKept{std::move(warning), given, std::move(cause)};
}

Result<void> check_kept_mode_private(const std::optional<ModeKept>& kept,
                                     const std::filesystem::path& data_folder,
                                     const std::filesystem::path& at) {
  if (!kept || !kept->lets_others_in()) return {};
  const mode_t mode = kept->mode;
  const std::string has =
      at == data_folder
          ? fmt::format("The data folder {} has the mode {:o}", data_folder.string(), mode & 07777)
          : fmt::format("The data folder {} gives the files made in it the mode {:o} ({})",
                        data_folder.string(), mode & 07777, at.filename().string());
  return std::unexpected(fmt::format(
      "{}, which its file system keeps and which lets other users in: another user could read the saved "
      "session there. Mount it for this user alone or choose another data folder, then start Plovern again.",
      has));
}

Result<std::optional<ModeKept>> make_private_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    return std::unexpected(fmt::format("the folder {} can't be made: {}", folder.string(), ec.message()));
  // Set through a descriptor of the folder, so what is changed is what was
  // looked at. A link in its place is the user's choice of where the folder
  // lives: the folder it leads to is made private when it is the user's own,
  // and anything else it leads to is left as it is.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  bool linked = false;
  if (fd < 0) {
    const int error = errno;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return std::unexpected(failed("opening", folder, error));
    fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    linked = true;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int error = errno;
    ::close(fd);
    return std::unexpected(failed("chmod of", folder, error));
  }
  const bool own = info.st_uid == ::getuid();
  if ((linked && !own) || (info.st_mode & 07777) == 0700) {
    ::close(fd);
    return std::nullopt;
  }
  auto set = set_mode(fd, folder, 0700);
  ::close(fd);
  return set;
}

Result<int> open_private_folder(const std::filesystem::path& folder, bool make) {
  if (make && folder.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(folder.parent_path(), ec);
  }
  // Bounded: what stands there is put aside at most this often.
  for (int tries = 0; tries < 3; ++tries) {
    const bool made = make && ::mkdir(folder.c_str(), 0700) == 0;
    if (make && !made && errno != EEXIST) return std::unexpected(failed("making", folder, errno));
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    if (fd < 0 && error == ENOENT) {
      if (!make) return -1;
      continue;
    }
    // A link or a file fails the open; anything else is told by fstat.
    if (fd < 0 && error != ENOTDIR && error != ELOOP && error != EACCES)
      return std::unexpected(failed("opening", folder, error));
    struct stat info {};
    const bool own = fd >= 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
    // The umask may have taken bits off a folder just made; only that one is
    // ever changed.
    if (own && made && (info.st_mode & 07777) != 0700) {
      auto set = set_mode(fd, folder, 0700);
      if (set && !*set) info.st_mode = S_IFDIR | 0700;
    }
    if (own && (info.st_mode & 07777) == 0700) return fd;
    if (fd >= 0) ::close(fd);
    // A link, a file, or a folder of another mode or owner: never listed or
    // changed, only moved out of the way.
    if (auto aside = put_aside(folder); !aside)
      return std::unexpected(
          fmt::format("the folder {} can't be put aside: {}", folder.string(), aside.error()));
    if (!make) return -1;
  }
  return std::unexpected(fmt::format("the folder {} can't be made a private folder", folder.string()));
}

OpenedFile::~OpenedFile() {
  if (fd_ >= 0) ::close(fd_);
}

ReadFailure too_large_failure(const std::filesystem::path& path, std::size_t cap) {
  return ReadFailure{ReadProblem::too_large, fmt::format("{} is larger than {} bytes", path.string(), cap)};
}

namespace {

std::expected<OpenedFile, ReadFailure> open_regular(int folder, const std::filesystem::path& path,
                                                    std::size_t cap, int flags) {
  auto fail = [&](ReadProblem problem, std::string text) {
    return std::unexpected(ReadFailure{problem, std::move(text)});
  };
  int fd = ::openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
  if (fd < 0) {
    int e = errno;
    return fail(e == ENOENT ? ReadProblem::missing : ReadProblem::failed, failed("opening", path, e));
  }
  OpenedFile file(fd, 0);
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(ReadProblem::failed, failed("fstat of", path, errno));
  if (!S_ISREG(info.st_mode))
    return fail(ReadProblem::not_regular, fmt::format("{} is not a regular file", path.string()));
  if (static_cast<std::uintmax_t>(info.st_size) > cap) return std::unexpected(too_large_failure(path, cap));
  return OpenedFile(file.release(), static_cast<std::uintmax_t>(info.st_size));
}

std::expected<std::string, ReadFailure> read_whole(std::expected<OpenedFile, ReadFailure> file,
                                                   const std::filesystem::path& path, std::size_t cap) {
  if (!file) return std::unexpected(std::move(file.error()));
  std::string text;
  text.reserve(static_cast<std::size_t>(file->size()));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file->fd(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(ReadFailure{ReadProblem::failed, failed("reading", path, errno)});
    if (n == 0) break;
    if (text.size() + static_cast<std::size_t>(n) > cap) return std::unexpected(too_large_failure(path, cap));
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

}  // namespace

std::expected<OpenedFile, ReadFailure> open_regular_file(const std::filesystem::path& path, std::size_t cap) {
  return open_regular(AT_FDCWD, path, cap, 0);
}

std::expected<std::string, ReadFailure> read_file(const std::filesystem::path& path, std::size_t cap) {
  return read_whole(open_regular_file(path, cap), path, cap);
}

std::expected<std::string, ReadFailure> read_file_at(int folder, const std::filesystem::path& name,
                                                     std::size_t cap) {
  return read_whole(open_regular(folder, name, cap, O_NOFOLLOW), name, cap);
}

std::size_t remove_replacement_leftovers(const std::filesystem::path& target) {
  auto folder = target.parent_path();
  if (folder.empty()) folder = ".";
  const std::string prefix = target.filename().string() + ".tmp-";
  auto is_leftover = [&](const std::string& name) {
    if (!name.starts_with(prefix) || name.size() != prefix.size() + 16) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
  };
  std::size_t removed = 0;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_leftover(name)) continue;
    // unlink never removes a folder, and removes a link rather than its target.
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(error_text(errno));
    if (n == 0) return std::unexpected(std::string("the write wrote nothing"));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

namespace {

// A file of ours made afresh at `path`, with `mode` before its first byte:
// whatever stood there is removed first. Its descriptor, or -1.
int make_fresh_file(const std::filesystem::path& path, mode_t mode) {
  ::unlink(path.c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
}

}  // namespace

Result<void> replace_file_through(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                  std::string_view bytes, mode_t mode, WrittenFor use) {
  int fd = make_fresh_file(temporary, mode);
  if (fd < 0) return std::unexpected(failed("creating", temporary, errno));
  auto fail = [&](std::string why) -> Result<void> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(std::move(why));
  };
  // The umask may have taken bits off; the mode is what was asked, or what
  // a file system that keeps its own gives. Told by the name it will have.
  if (auto set = set_file_mode(fd, target, mode, use); !set) return fail(std::move(set.error()));
  if (auto w = write_all(fd, bytes); !w)
    return fail(fmt::format("writing {} failed: {}", temporary.string(), w.error()));
  if (::fsync(fd) != 0) return fail(failed("fsync of", temporary, errno));
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(failed("closing", temporary, e));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int e = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(failed("renaming", temporary, e));
  }
  sync_folder(target);
  return {};
}

Result<void> replace_file(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                          WrittenFor use) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  auto temporary = target;
  temporary += fmt::format(".tmp-{:016x}", random());
  return replace_file_through(temporary, target, bytes, mode, use);
}

Result<void> make_private_file(const std::filesystem::path& path, mode_t mode) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return std::unexpected(failed("creating", path, errno));
  auto set = set_file_mode(fd, path, mode, WrittenFor::reading);
  ::close(fd);
  return set;
}

Result<std::optional<ModeKept>> mode_of_file_made(const std::filesystem::path& path, mode_t mode) {
  int fd = make_fresh_file(path, mode);
  if (fd < 0) return std::unexpected(failed("creating", path, errno));
  auto set = set_mode(fd, path, mode);
  ::close(fd);
  ::unlink(path.c_str());
  return set;
}

Result<std::filesystem::path> put_aside(const std::filesystem::path& path) {
  constexpr int max_asides = 1000;
  for (int n = 0; n < max_asides; ++n) {
    auto aside = path;
    aside += n == 0 ? std::string(".unreadable") : ".unreadable." + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno != EEXIST) return std::unexpected(error_text(errno));
  }
  return std::unexpected(std::string("every name to put it aside is taken"));
}

}  // namespace plovern_lib::platform
