/*
 * Accepts names that are a single path component and builds paths only from those. join_inside
 * gives up at the first bad segment, before appending it, then compares the normalized result with
 * the folder.
 */
#include "desktop/platform/safe_names.h"

#include <algorithm>

namespace plovern_lib::platform {

bool is_safe_segment(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Without the cast, UTF-8 bytes from 0x80 up could be negative and count as control
    // characters.
    const auto byte = static_cast<unsigned char>(c);
    return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
  });
}

std::optional<std::filesystem::path> join_inside(const std::filesystem::path& folder,
                                                 std::initializer_list<std::string_view> segments) {
  auto joined = folder;
  for (const auto segment : segments) {
    if (!is_safe_segment(segment)) return std::nullopt;
    joined /= std::filesystem::path(segment);
  }
  // Safe segments cannot climb out; the check holds the promise all the same.
  const auto inside = joined.lexically_normal().lexically_relative(folder.lexically_normal());
  // With no segments the folder itself is the answer.
  if (segments.size() != 0 && (inside.empty() || *inside.begin() == "..")) return std::nullopt;
  return joined;
}

}  // namespace plovern_lib::platform
