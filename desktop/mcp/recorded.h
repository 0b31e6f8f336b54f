#pragma once

// The answer of the tools that record what happened on LinkedIn without
// naming one activity: the cards of every activity the recording changed.

#include <vector>

#include "desktop/models/activity_card.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// In the order the cards came back from the server; empty when the
// recording changed none.
struct Recorded {
  std::vector<models::activities::ActivityCard> activities;
  bool operator==(const Recorded&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::Recorded> = [] {
  using T = plovern_lib::mcp::Recorded;
  return record<T>(
      "plovern_lib::mcp::Recorded", open,
      "The activities record_by_hand_on_activity or record_response changed, as the review shows\n"
      "them.",
      field("activities", &T::activities, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Recorded);
}  // namespace plovern_core::json
