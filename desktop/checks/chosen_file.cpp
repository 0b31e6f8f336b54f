#include "desktop/checks/chosen_file.h"

#include <fmt/format.h>
#include <sys/stat.h>

#include <cerrno>

#include "desktop/knowledge/file_name.h"
#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "unicode/characters.h"
#include "unicode/unicode.h"

namespace plovern_lib::checks {

Result<std::string> check_chosen_file(const std::filesystem::path& path) {
  const std::string name = path.filename().native();
  if (name.empty() || name == "." || name == ".." || !plovern_core::unicode::is_valid_utf8(name)) {
    const std::string shown = plovern_core::unicode::encode(plovern_core::unicode::decode(path.native()));
    return std::unexpected(fmt::format("{} has no usable name", shown));
  }
  if (auto usable = knowledge::check_knowledge_file_name(name); !usable)
    return std::unexpected(usable.error());
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return std::unexpected("could not read or write the file: " + platform::error_text(errno));
  if (static_cast<std::uint64_t>(info.st_size) > chosen_file_cap)
    return std::unexpected(fmt::format("{} is larger than 10 MB", name));
  return name;
}

}  // namespace plovern_lib::checks
