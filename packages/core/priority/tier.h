#pragma once

// The tier a monitor run gives a lead by its latest post, which decides the
// order runs check leads in: fresh (never checked), active (posted in the
// last 14 days), quiet (15 to 60 days), dormant (longer ago, or never).

#include <cstdint>

#include "json/describe.h"

namespace plovern_core::priority {

enum class Tier : std::uint8_t { fresh, active, quiet, dormant };

}  // namespace plovern_core::priority

namespace plovern_core::json {
template <>
inline constexpr auto description<priority::Tier> = enumeration<priority::Tier>(
    "plovern_core::priority::Tier", value(priority::Tier::fresh, "fresh"),
    value(priority::Tier::active, "active"), value(priority::Tier::quiet, "quiet"),
    value(priority::Tier::dormant, "dormant"));
PLOVERN_JSON_CODEC_DECLARE(priority::Tier);
}  // namespace plovern_core::json
