#pragma once

// An activity with what was done about it: the card every command and tool
// that changes one activity answers.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/activities.h"
#include "desktop/models/engagements.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/models/responses.h"
#include "desktop/models/schedules.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::models::activities {

// The lists keep the order the card was read in; nothing here sorts them.
struct ActivityCard {
  models::activities::Activity activity;
  std::optional<models::proposals::proposal::Proposal> proposal;
  std::vector<models::schedules::Schedule> schedules;
  std::vector<models::engagements::Engagement> engagements;
  std::vector<models::responses::Response> responses;
  bool operator==(const ActivityCard&) const = default;
};

// The card as compact JSON, every member in order, absent ones as null: what
// every window command on one activity answers.
Result<std::string> serialize_activity_card(ActivityCard card);

}  // namespace plovern_lib::models::activities

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::activities::ActivityCard> = [] {
  using T = plovern_lib::models::activities::ActivityCard;
  return record<T>(
      "plovern_lib::models::activities::ActivityCard", open.exact_array_form(),
      "A lead's activity as the user reviews it: the post or comment, what Claude proposed for it\n"
      "(`None` while it has none), what is scheduled for it, the earliest made first, what was\n"
      "done on LinkedIn, the earliest first, and what people did in answer to the user's comments\n"
      "among it, the earliest first.",
      field("activity", &T::activity, required), field("proposal", &T::proposal, optional),
      field("schedules", &T::schedules, required), field("engagements", &T::engagements, required),
      field("responses", &T::responses, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::activities::ActivityCard);
}  // namespace plovern_core::json
