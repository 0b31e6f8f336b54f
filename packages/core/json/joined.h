#pragma once

// Constant texts joined at compile time, so that a description naming a
// build setting stays constant data.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace plovern_core::json {

template <const std::string_view&... Parts>
struct Joined {
  static constexpr std::size_t size = (Parts.size() + ...);
  static constexpr std::array<char, size> chars = [] {
    std::array<char, size> out{};
    std::size_t at = 0;
    ((std::copy(Parts.begin(), Parts.end(), out.begin() + at), at += Parts.size()), ...);
    return out;
  }();
  static constexpr std::string_view text{chars.data(), size};
};

}  // namespace plovern_core::json
