#pragma once

// What the server answers the writer about what came of earlier proposals to
// a lead (their recent activity is a page of the feed).

#include <optional>
#include <vector>

#include "desktop/models/activities.h"
#include "desktop/models/engagements.h"
#include "desktop/models/proposals/proposal.h"
#include "json/describe.h"

namespace plovern_lib::models::past {

using activities::Activity;

// One earlier proposal to the lead: the activity it answered, the proposal
// (none when the server has none) and what was done on LinkedIn.
struct Past {
  Activity activity;
  std::optional<proposals::proposal::Proposal> proposal;
  std::vector<engagements::Engagement> engagements;
  bool operator==(const Past&) const = default;
};

struct PastList {
  std::vector<Past> past;
  bool operator==(const PastList&) const = default;
};

}  // namespace plovern_lib::models::past

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::past::Past> = [] {
  using T = plovern_lib::models::past::Past;
  return record<T>("plovern_lib::models::past::Past", open, "", field("activity", &T::activity, required),
                   field("proposal", &T::proposal, optional),
                   field("engagements", &T::engagements, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::past::Past);
template <>
inline constexpr auto description<plovern_lib::models::past::PastList> = [] {
  using T = plovern_lib::models::past::PastList;
  return record<T>("plovern_lib::models::past::PastList", open, "", field("past", &T::past, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::past::PastList);
}  // namespace plovern_core::json
