#pragma once

#include "json/describe.h"

namespace plovern_core::engagements {

// Where the application learned of an engagement: it made it by sending a
// schedule, or the user did by hand and the extension, the agent or the user
// told of it.
enum class Source { schedule, extension, claude, manual };

}  // namespace plovern_core::engagements

namespace plovern_core::json {
template <>
inline constexpr auto description<engagements::Source> = [] {
  using E = engagements::Source;
  return enumeration<E>("plovern_core::engagements::Source", value(E::schedule, "schedule"),
                        value(E::extension, "extension"), value(E::claude, "claude"),
                        value(E::manual, "manual"));
}();
PLOVERN_JSON_CODEC_DECLARE(engagements::Source);
}  // namespace plovern_core::json
