#include "desktop/state/download_names.h"

#include <fmt/format.h>

#include "desktop/platform/held_files.h"
#include "desktop/platform/random.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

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

void remove_left_partial_downloads(const std::filesystem::path& folder) {
  platform::remove_unheld_files(folder, is_partial_download_name);
}

}  // namespace plovern_lib::state
