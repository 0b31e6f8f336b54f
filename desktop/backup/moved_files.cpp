/*
 * Turns the knowledge folder's "files" into rows the move can send. list_moved_files gives names
 * and sizes without opening the files; read_moved_files later opens the names it is handed and
 * builds their records. The folder can change between the two calls, so reading does its own
 * checks through read_small_file.
 */
#include "desktop/backup/moved_files.h"

#include "desktop/cloud/typed.h"
#include "desktop/platform/base64.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "desktop/backup/moved_rows.h"
#include "desktop/platform/files.h"
#include "desktop/result.h"

namespace plovern_lib::backup {

using plovern_core::json::Json;

Result<std::vector<MovedFile>> list_moved_files(const std::filesystem::path& knowledge) {
  const auto folder = knowledge / "files";
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return std::vector<MovedFile>{};
    return std::unexpected(fmt::format("{}: {}", folder.string(), platform::error_text(errno)));
  }
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    // Saved first, because close may overwrite errno.
    int e = errno;
    ::close(fd);
    return std::unexpected(fmt::format("{}: {}", folder.string(), platform::error_text(e)));
  }
  std::vector<MovedFile> files;
  for (;;) {
    // readdir answers null both at the end and on an error; only a cleared errno tells them apart.
    errno = 0;
    dirent* entry = ::readdir(dir);
    if (!entry) {
      int e = errno;
      ::closedir(dir);
      if (e != 0) return std::unexpected(fmt::format("{}: {}", folder.string(), platform::error_text(e)));
      break;
    }
    std::string name = entry->d_name;
    if (!cloud::check_plain_file_name(name) || utf8_fault(name)) continue;
    struct stat st {};
    // An entry that vanished since readdir is passed over, not an error.
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode)) continue;
    files.push_back(MovedFile{std::move(name), static_cast<std::uint64_t>(st.st_size)});
  }
  std::sort(files.begin(), files.end(),
            [](const MovedFile& a, const MovedFile& b) { return a.name < b.name; });
  return files;
}

Result<ReadFiles> read_moved_files(const std::filesystem::path& knowledge,
                                                       const std::vector<std::string>& names) {
  ReadFiles read;
  for (const auto& name : names) {
    auto data = read_small_file(knowledge / "files" / name);
    if (!data) {
      // Only a size above the limit skips a file; any other failure ends the whole read.
      if (data.error().first == ReadFailure::too_large) {
        read.skipped.push_back(Skipped{name, data.error().second});
        continue;
      }
      return std::unexpected(fmt::format("{}: {}", name, data.error().second));
    }
    Json record = Json::object();
    record["name"] = name;
    record["data"] = platform::encode_base64(*data);
    // {"name":…,"data":"…"} without writing a copy of the data; base64
    // needs no escapes.
    std::size_t size =
        8 + Json(name).dump().size() + 9 + record["data"].get_ref<const std::string&>().size() + 2;
    // For "b" holding "bb" the size is 8 + 3 + 9 + 4 + 2 = 26 bytes.
    read.rows.push_back(PageRow{name, std::move(record), size});
  }
  return read;
}

}  // namespace plovern_lib::backup
