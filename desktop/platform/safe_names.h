#pragma once

// Names from outside (the server, an agent, a page, an archive) as parts of
// local paths: each must be one plain component, and the joined path must
// stay inside its folder.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace plovern_lib::platform {

// One path component: not empty, not "." or "..", and holding no "/", "\",
// NUL or other control character.
bool is_safe_segment(std::string_view name);

// folder / each segment in turn, or none when a segment is not safe or the
// joined path would leave the folder.
std::optional<std::filesystem::path> join_inside(const std::filesystem::path& folder,
                                                 std::initializer_list<std::string_view> segments);

}  // namespace plovern_lib::platform
