#pragma once

// What an action on many items at once did.

#include <cstdint>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_lib::state::bulk {

// An item named by id that the action passed over, and why.
struct Skipped {
  std::string id;
  std::string reason;
  bool operator==(const Skipped&) const = default;
};

// A count rather than the ids, since "all" may take thousands.
struct Many {
  std::uint64_t done = 0;
  std::vector<Skipped> skipped;
  bool operator==(const Many&) const = default;
};

}  // namespace plovern_lib::state::bulk

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::bulk::Skipped> = [] {
  using T = plovern_lib::state::bulk::Skipped;
  return record<T>("plovern_lib::state::bulk::Skipped", open, "", field("id", &T::id, required),
                   field("reason", &T::reason, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Skipped);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Many> = [] {
  using T = plovern_lib::state::bulk::Many;
  return record<T>("plovern_lib::state::bulk::Many", open, "", field("done", &T::done, required),
                   field("skipped", &T::skipped, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Many);
}  // namespace plovern_core::json
