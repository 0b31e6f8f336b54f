#pragma once

// The engagement operations of one activity: listing what was done on
// LinkedIn, recording what the user made by hand, and deleting one recorded
// in error. The changes tell the window of engagements and activities once
// the server confirmed them.

#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/models/activity_card.h"
#include "desktop/models/engagements.h"
#include "desktop/result.h"
#include "engagements/by_hand.h"
#include "engagements/source.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

Result<std::vector<models::engagements::Engagement>> list_engagements(AppState& state, std::string_view id,
                                                                      std::stop_token stop = {});
// Checks the comment, reads the card (a lead's comment only takes a
// comment), records the engagement, notifies engagements and activities,
// then answers the card read again. A failing re-read after the recording
// answers "The engagement was recorded, but " and the read's sentence.
Result<models::activities::ActivityCard> record_engagement(AppState& state, std::string_view id,
                                                           plovern_core::engagements::ByHand made,
                                                           plovern_core::engagements::Source source,
                                                           std::stop_token stop = {});
// "no such engagement" for one the server does not have.
Result<void> delete_engagement(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace plovern_lib::state
