#pragma once

// Where a lead stands for the monitor's runs: its tier by its latest post and
// its band within the tier by the importance of its recent posts.

#include "json/describe.h"
#include "priority/tier.h"

namespace plovern_lib::priority {

// In the order runs check them.
using plovern_core::priority::Tier;
enum class Band { high, medium, other };

}  // namespace plovern_lib::priority

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::priority::Band> = enumeration<plovern_lib::priority::Band>(
    "plovern_lib::priority::Band", value(plovern_lib::priority::Band::high, "high"),
    value(plovern_lib::priority::Band::medium, "medium"), value(plovern_lib::priority::Band::other, "other"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::priority::Band);
}  // namespace plovern_core::json
