#include "desktop/state/download_names.h"

#include <fmt/format.h>

#include "unicode/unicode.h"

namespace plovern_lib::state {

std::string download_file_name(std::string_view asset_name) {
  std::string name(plovern_core::unicode::trim(asset_name));
  for (char& c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == ':' || c == '\\' || b < 0x20 || b == 0x7F) c = '-';
  }
  if (name.empty() || name == "." || name == "..") return std::string(unusable_download_name);
  return name;
}

std::string numbered_file_name(std::string_view name, std::uint64_t n) {
  if (n == 0) return std::string(name);
  const auto dot = name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot != 0;
  const auto stem = has_extension ? name.substr(0, dot) : name;
  const auto extension = has_extension ? name.substr(dot) : std::string_view{};
  return fmt::format("{} ({}){}", stem, n, extension);
}

}  // namespace plovern_lib::state
