/*
 * Converts tier counts to JSON and tier names to enum values through the JSON codecs.
 */
#include "desktop/priority/tiers.h"

#include "desktop/result.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::priority::Tiers);
}  // namespace plovern_core::json

namespace plovern_lib::priority {

plovern_core::json::Json write_tiers(const Tiers& tiers) {
  return plovern_core::json::to_json(tiers);
}

Result<Tier> identify_checks_tier(std::string_view text) {
  // Wrapped as a JSON string, the text is judged by Tier's own codec.
  return plovern_core::json::from_value<Tier>(plovern_core::json::Json(std::string(text)));
}

}  // namespace plovern_lib::priority
