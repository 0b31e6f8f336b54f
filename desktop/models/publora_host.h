#pragma once

// Texts that name Publora's web application, made at compile time from the
// build's setting so that record descriptions stay constant data.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "plovern/build_settings.h"

namespace plovern_lib::models {

inline constexpr std::string_view publora_web_host = build::publora_web_host;

// The parts joined, as one constant text.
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

}  // namespace plovern_lib::models
