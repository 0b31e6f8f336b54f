/*
 * Stores an upload locally before sending it, so that the name the server receives is one already
 * reserved on this disk. The name and size are checked first, then an empty file claims a free
 * name, the bytes replace it, and the same bytes go to the server under that name. A failure after
 * the claim removes the local file.
 */
#include "desktop/knowledge/uploads.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/knowledge/file_name.h"
#include "desktop/knowledge/store.h"
#include "desktop/platform/files.h"
#include "desktop/remote/knowledge.h"

namespace plovern_lib::knowledge {
namespace {

namespace fs = std::filesystem;

// Takes the first free name by creating it (O_EXCL), so that two uploads of
// one name at once keep two files; the empty file is the reservation.
Result<std::string> take_free_name(const fs::path& files, std::string_view name) {
  // The name must contain a dot, since substr throws when rfind finds none. The last dot counts: a
  // second "a.b.md" becomes "a.b (2).md".
  const auto dot = name.rfind('.');
  const std::string_view stem = name.substr(0, dot), extension = name.substr(dot);
  for (unsigned n = 1;; ++n) {
    const std::string candidate = n == 1 ? std::string(name) : fmt::format("{} ({}){}", stem, n, extension);
    const auto path = files / candidate;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return candidate;
    }
    if (errno != EEXIST) return std::unexpected(file_error(errno));
  }
}

}  // namespace

// lstat does not follow links, so a link whose target is missing still counts as present.
bool knowledge_file_exists(const fs::path& folder, std::string_view name) {
  struct stat info {};
  return ::lstat((folder / "files" / name).c_str(), &info) == 0;
}

Result<KeptFile> upload_knowledge_file(const KnowledgeStore& store, const cloud::OrgSession& session,
                                       std::string_view name, std::string_view bytes, std::stop_token stop) {
  auto checked = check_knowledge_file_name(name);
  if (!checked) return std::unexpected(std::move(checked.error()));
  if (bytes.size() > max_upload_bytes) return std::unexpected(fmt::format("{} is larger than 10 MB", name));
  const auto files = store.folder / "files";
  auto chosen = take_free_name(files, name);
  if (!chosen) return std::unexpected(std::move(chosen.error()));
  const auto path = files / *chosen;
  auto take_back = [&] {
    std::error_code ignored;
    fs::remove(path, ignored);
  };
  if (auto written = platform::replace_file(path, bytes); !written) {
    take_back();
    return std::unexpected(file_error(written.error()));
  }
  auto kept = remote::put_knowledge_file(session, *chosen, bytes, stop);
  // Left in place, the copy would look like a file the server keeps and hold its name.
  if (!kept) take_back();
  return kept;
}

}  // namespace plovern_lib::knowledge
