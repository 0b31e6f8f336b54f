#pragma once

// What the Chrome extension and agents tell of LinkedIn around the user's
// comments and engagements, without naming an activity by our id: the
// activities the user's comments are on, an engagement made by hand on a
// post or comment by LinkedIn's id, the whole texts of replies a post's page
// shows, a response a notification tells, and one activity's responses.
// Each copies the session itself and answers the cards of the activities
// the server names, in its order.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/models/activity_card.h"
#include "desktop/models/responses.h"
#include "desktop/result.h"
#include "desktop/state/notified.h"
#include "engagements/by_hand.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

using models::activities::ActivityCard;

// A reply someone else wrote, whole, as a post's page shows it. Refuses
// other keys.
struct ShownReply {
  std::string urn;
  std::string text;
  bool operator==(const ShownReply&) const = default;
};

using models::responses::Responses;

// POST /engaged/comments {"commentUrns": urns as given}; the cards of the
// activities the server names.
Result<std::vector<ActivityCard>> activities_for_comments(AppState& state,
                                                          const std::vector<std::string>& urns,
                                                          std::stop_token stop = {});

// Refuses a reaction as what was engaged with and a blank comment before the
// session is looked at, then POSTs /engaged {kind, linkedinId, made}; tells
// engagements and activities when the server changed any.
Result<std::vector<ActivityCard>> record_by_hand(AppState& state, plovern_core::activities::Kind kind,
                                                 std::string_view linkedin_id,
                                                 plovern_core::engagements::ByHand made,
                                                 std::stop_token stop = {});

// Drops the blank replies (nothing sent when none is left), keeps the others
// byte for byte, then POSTs /responses/shown {"replies": [...]}; tells
// activities when the server changed any.
Result<std::vector<ActivityCard>> complete_replies(AppState& state, const std::vector<ShownReply>& replies,
                                                   std::stop_token stop = {});

// The notification's checks and tidying, in order: the commented URN, who
// answered, a reply's URN and text, the comment's text (blank is none).
Result<Notified> tidy_notified(Notified notified);
// POSTs a tidied notification to /responses; tells activities when the
// server changed any.
Result<std::vector<ActivityCard>> record_response(AppState& state, const Notified& notified,
                                                  std::stop_token stop = {});

// GET /activities/{id}/responses.
Result<Responses> list_responses(AppState& state, std::string_view activity_id, std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::ShownReply> = [] {
  using T = plovern_lib::state::ShownReply;
  return record<T>(
      "plovern_lib::state::ShownReply", closed,
      "A reply someone else wrote, as a post's page shows it, whole, its lines kept, as the Chrome\n"
      "extension reads it there. In JSON:\n"
      "\n"
      "```json\n"
      "{ \"urn\": \"urn:li:comment:(activity:7517479559219392512,7517935479871406081)\",\n"
      "  \"text\": \"Tovik Salvane\\nI respect your perspective, and I can see your point.\" }\n"
      "```",
      field("urn", &T::urn, required, "The reply, as its URN on LinkedIn."),
      field("text", &T::text, required, "Its text as the page shows it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ShownReply);
}  // namespace plovern_core::json
