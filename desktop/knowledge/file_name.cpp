#include "desktop/knowledge/file_name.h"

#include <fmt/format.h>

#include <array>

#include "desktop/result.h"
#include "json/messages.h"
#include "unicode/unicode.h"

namespace plovern_lib::knowledge {

namespace {
constexpr std::array<std::string_view, 8> readable = {"md",  "markdown", "txt",  "pdf",
                                                      "csv", "json",     "html", "htm"};
}

Result<std::string> check_knowledge_file_name(std::string_view name) {
  // Not empty, no hidden file, and its own last path component.
  if (name.empty() || name.starts_with('.') || name.find_first_of("/:\\") != std::string_view::npos)
    return std::unexpected(
        fmt::format("{} is not a file name Plovern can use", plovern_core::json::quoted_string(name)));
  const auto dot = name.rfind('.');
  const std::string extension =
      dot == std::string_view::npos ? std::string() : plovern_core::unicode::to_lower(name.substr(dot + 1));
  for (const auto allowed : readable)
    if (dot != std::string_view::npos && extension == allowed) return std::string(name);
  return std::unexpected(
      fmt::format("Plovern reads text files and PDFs ({}), not {}", fmt::join(readable, ", "), name));
}

}  // namespace plovern_lib::knowledge
