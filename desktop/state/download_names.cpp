#include "desktop/state/download_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>
#include <vector>

#include "desktop/platform/files.h"
#include "desktop/platform/held_files.h"
#include "desktop/platform/random.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace fs = std::filesystem;

namespace {

// The UTF-8 length of a bidirectional control the text ends with (U+061C,
// U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069), else 0. Such a
// character shows no glyph but reorders what follows it, so "x\u202Egnp.exe"
// would show as "xexe.png".
std::size_t bidi_control_ending(std::string_view text) {
  const auto from_end = [&](std::size_t i) {
    return i <= text.size() ? static_cast<unsigned char>(text[text.size() - i]) : 0;
  };
  if (from_end(2) == 0xD8 && from_end(1) == 0x9C) return 2;
  if (from_end(3) != 0xE2) return 0;
  const auto second = from_end(2), third = from_end(1);
  if (second == 0x80 && (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) return 3;
  if (second == 0x81 && third >= 0xA6 && third <= 0xA9) return 3;
  return 0;
}

}  // namespace

std::string download_file_name(std::string_view asset_name) {
  std::string name;
  name.reserve(asset_name.size());
  for (const char c : asset_name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) continue;
    name += c == '/' || c == ':' || c == '\\' ? '-' : c;
    // Checked on what is kept, so bytes around a dropped control cannot
    // close up into another one.
    if (const std::size_t control = bidi_control_ending(name)) name.erase(name.size() - control);
  }
  // White space around the name is nobody's intent. A leading dot stays: the
  // asset is named so (".env"), and it is saved as the user named it.
  const std::string_view kept = plovern_core::unicode::trim(name);
  if (kept.empty() || kept == "." || kept == "..") return std::string(unusable_download_name);
  return std::string(kept);
}

std::string numbered_file_name(std::string_view name, std::uint64_t n) {
  if (n == 0) return std::string(name);
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  const auto stem = has_extension ? name.substr(0, dot) : name;
  const auto extension = has_extension ? name.substr(dot) : std::string_view{};
  return fmt::format("{} ({}){}", stem, n, extension);
}

namespace {
constexpr std::string_view partial_suffix = ".partial";
}  // namespace

std::string partial_download_name(std::string_view name) {
  std::size_t keep = std::min(name.size(), partial_name_keep);
  while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return fmt::format("{}.{}{}", name.substr(0, keep), platform::random_hex(partial_random_bytes),
                     partial_suffix);
}

bool is_partial_download_name(std::string_view file_name) {
  if (!file_name.ends_with(partial_suffix)) return false;
  file_name.remove_suffix(partial_suffix.size());
  const std::size_t random = 2 * partial_random_bytes;
  // A name of at least one byte, a dot, the random part.
  if (file_name.size() < random + 2 || file_name[file_name.size() - random - 1] != '.') return false;
  const std::size_t name_bytes = file_name.size() - random - 1;
  return name_bytes <= partial_name_keep &&
         platform::is_random_hex_text(file_name.substr(name_bytes + 1), partial_random_bytes);
}

namespace {

constexpr std::string_view mark_suffix = ".mark";
// A mark is a line and a path: far less than this.
constexpr std::size_t mark_cap = 8'192;

}  // namespace

std::string write_partial_mark(const PartialMark& mark) {
  return fmt::format("{} {}\n{}\n", mark.device, mark.inode, mark.temporary.native());
}

std::optional<PartialMark> read_partial_mark(std::string_view text) {
  PartialMark mark;
  const char* end = text.data() + text.size();
  auto [after_device, e1] = std::from_chars(text.data(), end, mark.device);
  if (e1 != std::errc{} || after_device == end || *after_device != ' ') return std::nullopt;
  auto [after_inode, e2] = std::from_chars(after_device + 1, end, mark.inode);
  if (e2 != std::errc{} || after_inode == end || *after_inode != '\n') return std::nullopt;
  std::string_view path(after_inode + 1, static_cast<std::size_t>(end - after_inode - 1));
  // Whole only with its final line feed: a crash may have cut it short.
  if (!path.ends_with('\n')) return std::nullopt;
  path.remove_suffix(1);
  mark.temporary = fs::path(path);
  if (!mark.temporary.is_absolute() || !is_partial_download_name(mark.temporary.filename().native()))
    return std::nullopt;
  return mark;
}

namespace {

// Written whole and flushed before the temporary has its name.
Result<void> write_mark(int marks, const fs::path& name, const struct stat& made, const fs::path& temporary) {
  const int fd = ::openat(marks, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(platform::error_text(errno));
  auto written = platform::write_all(fd, write_partial_mark({made.st_dev, made.st_ino, temporary}));
  if (written && ::fsync(fd) != 0) written = std::unexpected(platform::error_text(errno));
  ::close(fd);
  if (!written) ::unlinkat(marks, name.c_str(), 0);
  return written;
}

// The folder a download's temporaries are made in, as it stands now.
struct DownloadsFolder {
  int fd = -1;
  struct stat info {};
};

// Whether `folder` is the downloads folder itself, whatever path names it.
bool is_downloads_folder(const fs::path& folder, const DownloadsFolder& downloads) {
  struct stat info {};
  return downloads.fd >= 0 && ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_dev == downloads.info.st_dev && info.st_ino == downloads.info.st_ino;
}

// Whether the mark is still needed: its download is under way in a living run.
bool clear_mark(int marks, const char* name, const DownloadsFolder& downloads) {
  auto text = platform::read_file_at(marks, name, mark_cap);
  if (!text) return false;
  const auto mark = read_partial_mark(*text);
  // Only a file of the downloads folder: a mark naming any other is no
  // download of ours, whatever file it names.
  if (!mark || !is_downloads_folder(mark->temporary.parent_path(), downloads)) return false;
  return platform::remove_unheld_file_at(downloads.fd, mark->temporary.filename().c_str(), mark->device,
                                         mark->inode) == platform::LeftFile::held;
}

}  // namespace

PartialDownload::~PartialDownload() {
  forget();
  platform::close_fd(fd_);
  platform::close_fd(marks_fd_);
}

void PartialDownload::forget() noexcept {
  // The name first: a mark outliving it names nothing of ours.
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  if (!mark_.empty()) ::unlinkat(marks_fd_, mark_.filename().c_str(), 0);
  mark_.clear();
}

Result<void> PartialDownload::create(const fs::path& marks, const fs::path& folder, std::string_view name) {
  std::error_code ec;
  const fs::path path = fs::absolute(folder / partial_download_name(name), ec);
  if (ec) return std::unexpected(ec.message());
  fs::path mark;
  int marks_fd = -1;
  if (!marks.empty()) {
    auto opened = platform::open_private_folder(marks, true);
    if (!opened) return std::unexpected(std::move(opened.error()));
    marks_fd = *opened;
    mark = marks / path.filename();
    mark += mark_suffix;
  }
  auto fd = platform::create_held_file(path, 0600, [&](const struct stat& made) -> Result<void> {
    if (mark.empty()) return {};
    return write_mark(marks_fd, mark.filename(), made, path);
  });
  if (!fd) {
    if (!mark.empty()) ::unlinkat(marks_fd, mark.filename().c_str(), 0);
    platform::close_fd(marks_fd);
    return std::unexpected(std::move(fd.error()));
  }
  path_ = path;
  mark_ = std::move(mark);
  fd_ = *fd;
  marks_fd_ = marks_fd;
  return {};
}

Result<void> PartialDownload::write_at(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(platform::error_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return {};
}

Result<fs::path> PartialDownload::place(const fs::path& folder, std::string_view name) {
  if (::fsync(fd_) != 0) return std::unexpected(platform::error_text(errno));
  // Still open, so still locked, until it has its name.
  for (std::uint64_t n = 0;; ++n) {
    const fs::path target = folder / numbered_file_name(name, n);
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      // The temporary's name is gone; its mark goes after it.
      path_.clear();
      forget();
      return target;
    }
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
      // A file system without the no-replace rename: a link never replaces
      // either, and the temporary's name is unlinked after it.
      if (::link(path_.c_str(), target.c_str()) == 0) {
        forget();
        return target;
      }
      error = errno;
    }
    if (error != EEXIST) return std::unexpected(platform::error_text(error));
  }
}

void remove_left_partial_downloads(const fs::path& marks, const fs::path& downloads) {
  // Listed and changed only through the folder opened here: a link in its
  // place, or one swapped in meanwhile, leads nowhere.
  auto opened = platform::open_private_folder(marks, false);
  if (!opened || *opened < 0) return;
  const int marks_fd = *opened;
  DownloadsFolder folder;
  folder.fd = ::open(downloads.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder.fd >= 0 && ::fstat(folder.fd, &folder.info) != 0) platform::close_fd(folder.fd);
  const int listed = ::dup(marks_fd);
  DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
  if (!listing && listed >= 0) ::close(listed);
  if (listing) {
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing))
      if (std::string_view(entry->d_name).ends_with(mark_suffix)) names.emplace_back(entry->d_name);
    ::closedir(listing);
    // The download first, then its mark: a crash between leaves a mark of nothing.
    for (const auto& name : names)
      if (!clear_mark(marks_fd, name.c_str(), folder)) ::unlinkat(marks_fd, name.c_str(), 0);
  }
  platform::close_fd(folder.fd);
  ::close(marks_fd);
}

}  // namespace plovern_lib::state
