#pragma once

// How bad a logged event was: the one level every part of the application
// logs with, the cloud client's hook included.

#include <cstdint>
#include <string_view>

namespace plovern_lib::logs {

// The least first.
enum class Level : std::uint8_t { info = 0, warn = 1, error = 2 };

// "info", "warn", "error".
std::string_view level_name(Level level);

}  // namespace plovern_lib::logs
