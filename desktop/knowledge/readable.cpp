/*
 * Judges by name whether a file can be read and counts such files in a folder tree. The walk keeps
 * a stack of folder paths relative to its start; sorted_entries lists each one and closes its
 * descriptor before the entries are judged, so a walk holds one folder open at a time. Sorting the
 * names makes an unchanged tree give the same result each time, even where a limit cuts the walk
 * short.
 */
#include "desktop/knowledge/readable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace plovern_lib::knowledge {
namespace {

// Only A to Z are folded; other bytes must match exactly. The size check comes first because
// std::equal reads as many characters of `b` as `a` has.
bool same_ascii_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return low(x) == low(y);
         });
}

struct Entry {
  std::string name;
  unsigned char type = DT_UNKNOWN;
};

// The entries of an open folder (the descriptor is taken), sorted by name.
std::vector<Entry> sorted_entries(int fd) {
  std::vector<Entry> out;
  DIR* dir = ::fdopendir(fd);
  // A failed fdopendir leaves the descriptor with us; after a successful one, closedir closes it.
  if (!dir) {
    ::close(fd);
    return out;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    unsigned char type = e->d_type;
    // Some file systems do not report a type here. The link itself is asked about, not its target;
    // if that fails too, the type stays unknown and scan_folder neither enters nor counts the
    // entry.
    if (type == DT_UNKNOWN) {
      struct stat info {};
      if (::fstatat(::dirfd(dir), e->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
        type = S_ISDIR(info.st_mode)   ? DT_DIR
               : S_ISLNK(info.st_mode) ? DT_LNK
               : S_ISREG(info.st_mode) ? DT_REG
                                       : DT_FIFO;  // any other kind: not a file to count
    }
    out.push_back({std::string(name), type});
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return out;
}

}  // namespace

bool is_readable_file(std::string_view name) {
  const auto slash = name.find_last_of('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  if (name.empty() || name == "..") return false;
  // The last dot decides: "a/b.tar.PDF" gives "PDF", which matches "pdf".
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return false;
  const auto extension = name.substr(dot + 1);
  return std::any_of(READABLE.begin(), READABLE.end(),
                     [&](std::string_view allowed) { return same_ascii_case(extension, allowed); });
}

Scan scan_folder(const std::filesystem::path& folder) {
  Scan scan;
  std::size_t examined = 0;
  // Folders still to walk, relative to `folder`; the next on top.
  std::vector<std::string> pending{""};
  while (!pending.empty() && examined < scan_entry_limit) {
    const std::string relative = std::move(pending.back());
    pending.pop_back();
    const auto path = relative.empty() ? folder : folder / relative;
    // O_NOFOLLOW refuses a sub-folder that was replaced by a link after it was listed.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    std::vector<std::string> below;
    for (const auto& entry : sorted_entries(fd)) {
      if (examined == scan_entry_limit) break;
      ++examined;
      if (entry.name.starts_with('.') || entry.type == DT_LNK) continue;
      const std::string inner = relative.empty() ? entry.name : relative + "/" + entry.name;
      if (entry.type == DT_DIR) {
        below.push_back(inner);
      } else if (entry.type == DT_REG && is_readable_file(entry.name)) {
        // Only a regular file: a FIFO, socket or device named ".md" is no
        // file to read, and opening one could hang whoever reads it.
        ++scan.count;
        // The count goes on when the list is full: 250 readable files give a count of 250 and 100
        // paths.
        if (scan.files.size() < scan_path_limit) scan.files.push_back(inner);
      }
    }
    // Pushed in reverse so that the first name ends on top: for "a" and "b", "a" is popped next
    // and its own sub-folders land above "b".
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
  return scan;
}

bool is_existing_folder(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace plovern_lib::knowledge
