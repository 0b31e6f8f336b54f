/*
 * Checks that the store's "files" folder can be opened, and writes a listing of kept files, links
 * and folders as one prompt section with a line for each item.
 */
#include "desktop/knowledge/kept.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "desktop/platform/files.h"
#include "desktop/result.h"

namespace plovern_lib::knowledge {

Result<void> read_knowledge(const KnowledgeStore&, const cloud::OrgSession&,
                                                std::stop_token) {
  return {};
}

Result<Kept> list_knowledge(const KnowledgeStore& store) {
  const auto files = store.folder / "files";
  // Opening is the whole test: a missing folder, a plain file in its place or a lack of read
  // permission fails here, and no entry is read.
  const int fd = ::open(files.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    return std::unexpected(fmt::format("could not read or write the file: {}", platform::error_text(errno)));
  ::close(fd);
  return Kept{};
}

std::vector<std::filesystem::path> list_knowledge_folders(const KnowledgeStore&) {
  return {};
}

prompt::Section render_knowledge_section(const Kept& kept) {
  std::vector<std::string> lines;
  for (const auto& file : kept.files) lines.push_back(fmt::format("- files/{}", file));
  // A link without a title shows its URL twice, before the brackets and in them.
  for (const auto& link : kept.links)
    lines.push_back(fmt::format("- links/{}: {} ({})", link.file, link.title.value_or(link.url), link.url));
  // The number is `count`, since `files` holds just the first ones found.
  for (const auto& folder : kept.folders)
    lines.push_back(fmt::format("- {} ({} files)", folder.path.string(), folder.count));
  return {"What you know about the user", prompt::join_texts(lines, "\n")};
}

}  // namespace plovern_lib::knowledge
