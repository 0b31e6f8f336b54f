#pragma once

// How many leads of each tier a run plans to check (the body that starts a
// run, a run's record, tool answers).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "desktop/models/monitor_texts.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "json/json.h"
#include "priority/tier.h"

namespace plovern_lib::priority {

using plovern_core::priority::Tier;

struct Tiers {
  std::uint32_t fresh = 0;
  std::uint32_t active = 0;
  std::uint32_t quiet = 0;
  std::uint32_t dormant = 0;
  bool operator==(const Tiers&) const = default;
};

// The four counts as a JSON object, in that order.
plovern_core::json::Json write_tiers(const Tiers& tiers);

// "fresh", "active", "quiet" or "dormant" exactly; any other text fails,
// naming the four.
Result<Tier> identify_checks_tier(std::string_view text);

}  // namespace plovern_lib::priority

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::priority::Tiers> = [] {
  using T = plovern_lib::priority::Tiers;
  return record<T>("plovern_lib::priority::Tiers", json::closed, plovern_lib::models::texts::tiers,
                   field("fresh", &T::fresh, json::required), field("active", &T::active, json::required),
                   field("quiet", &T::quiet, json::required), field("dormant", &T::dormant, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::priority::Tiers);
}  // namespace plovern_core::json
