#pragma once

// Texts that name Publora's web application, made at compile time from the
// build's setting so that record descriptions stay constant data.

#include <string_view>

#include "plovern/build_settings.h"
#include "json/joined.h"

namespace plovern_lib::models {

inline constexpr std::string_view publora_web_host = build::publora_web_host;

// The parts joined, as one constant text.
template <const std::string_view&... Parts>
using Joined = plovern_core::json::Joined<Parts...>;

}  // namespace plovern_lib::models
