#pragma once

// The review feed's cloud calls: activities and their cards, the shelves of
// the user's review with their counts, the feed's pages, and the moves of
// one activity (settle, snooze, archive, unarchive, wake, remove).
//
// Every call takes the session its caller copied (require_org_session). No
// call keeps state, notifies, retries of its own or holds a lock across a
// request.

#include <array>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/cloud/client.h"
#include "desktop/cloud/path.h"
#include "desktop/models/activities.h"
#include "desktop/models/activity_card.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::remote {

using cloud::OrgSession;
using models::activities::Activity;
using models::activities::ActivityCard;

// The answer of one chunk of POST /activities/cards.
struct Cards {
  std::vector<ActivityCard> cards;
  bool operator==(const Cards&) const = default;
};

// The server's answer to a change of one activity: the activity's own
// members at the top level, beside the four others of its card.
struct Acted {
  Activity activity;
  std::optional<models::proposals::proposal::Proposal> proposal;
  std::vector<models::schedules::Schedule> schedules;
  std::vector<models::engagements::Engagement> engagements;
  std::vector<models::responses::Response> responses;
  bool operator==(const Acted&) const = default;
};
ActivityCard card_of(Acted acted);

// The shelves of the user's review.
enum class Shelf { waiting, snoozed, archived };
std::string_view shelf_name(Shelf shelf);

// One page of a shelf.
struct ReviewCards {
  std::vector<ActivityCard> cards;
  std::optional<std::string> next;  // none after the last page
  bool operator==(const ReviewCards&) const = default;
};

// A page limit as sent: 0 asks for 1, anything above 100 for 100.
std::uint32_t clamp_limit(std::uint32_t limit);

// GET /activities/{id}: none when the server has no such activity.
Result<std::optional<Activity>> fetch_activity(const OrgSession& session, std::string_view id,
                                               std::stop_token stop = {});

// GET /activities/{id}/raw, any JSON value; none when the server has no such
// activity (or no item for it).
Result<std::optional<plovern_core::json::Json>> fetch_activity_item(const OrgSession& session,
                                                                    std::string_view id,
                                                                    std::stop_token stop = {});

// POST /activities/cards in chunks of at most 100 ids, all chunks in flight
// together on one multi handle (a bounded number at once); the cards in
// chunk order, each chunk's in the server's order. The first failure seen
// fails the whole call with no card; an empty list sends nothing.
Result<std::vector<ActivityCard>> fetch_activity_cards(const OrgSession& session,
                                                       const std::vector<std::string>& ids,
                                                       std::stop_token stop = {});
// The last card the server sends for the one id, or "no activity with id {}".
Result<ActivityCard> fetch_activity_card(const OrgSession& session, std::string_view id,
                                         std::stop_token stop = {});
// The cards of the activities' ids, in the list's order.
Result<std::vector<ActivityCard>> fetch_cards_of_activities(const OrgSession& session,
                                                            const std::vector<Activity>& activities,
                                                            std::stop_token stop = {});
// An answer naming activities ({"activities": [...]}) turned into their
// cards; one that does not read fails with "the server answered in an
// unexpected shape ({})" and sends nothing.
Result<std::vector<ActivityCard>> read_activities(const plovern_core::json::Json& answer,
                                                  const OrgSession& session, std::stop_token stop = {});

// Sends one request under the organisation and reads the answer as Acted.
std::expected<ActivityCard, cloud::CloudError> read_activity_card(
    cloud::Method method, std::string_view area_path, std::optional<plovern_core::json::Json> body,
    const OrgSession& session, std::stop_token stop = {});
// POSTs the body through read_activity_card; a 401 forgets the session.
Result<ActivityCard> send_for_activity_card(const OrgSession& session, std::string_view area_path,
                                            plovern_core::json::Json body, std::stop_token stop = {});

// POST /activities/{id}/{action} with {}: action is "archive", "unarchive",
// "wake" or "remove".
Result<ActivityCard> send_activity_action(const OrgSession& session, std::string_view id,
                                          std::string_view action, std::stop_token stop = {});

// PUT /activities/{id}/{what} with the body ("importance", "tags"); the
// card the server answers. A 401 forgets the session.
Result<ActivityCard> send_activity_change(const OrgSession& session, std::string_view id,
                                          std::string_view what, plovern_core::json::Json body,
                                          std::stop_token stop = {});

// GET /review/cards?shelf&importance&from&limit (an empty `from` is sent).
Result<ReviewCards> fetch_review_cards(const OrgSession& session, Shelf shelf,
                                       std::optional<plovern_core::activities::Importance> importance,
                                       std::optional<std::string> from, std::uint32_t limit,
                                       std::stop_token stop = {});
// The path of one shelf's counts, for fetch_importance_counts.
cloud::PathBuilder review_counts_path(Shelf shelf);
Result<models::activities::ImportanceCounts> fetch_review_counts(const OrgSession& session, Shelf shelf,
                                                                 std::stop_token stop = {});
// GET of a path of fixed words, ids and query pairs.
Result<models::activities::ImportanceCounts> fetch_importance_counts(const OrgSession& session,
                                                                     const cloud::PathBuilder& path,
                                                                     std::stop_token stop = {});
Result<models::activities::FeedPage> fetch_feed_page(const OrgSession& session,
                                                     const cloud::PathBuilder& path,
                                                     std::stop_token stop = {});
// GET /feed?kind&leads&importance&from&limit: the leads' ids joined by ","
// (none for every lead), the limit clamped.
Result<models::activities::FeedPage> fetch_feed(
    const OrgSession& session, std::optional<plovern_core::activities::Kind> kind,
    const std::vector<std::string>& lead_ids, std::optional<plovern_core::activities::Importance> importance,
    const std::optional<std::string>& from, std::uint32_t limit, std::stop_token stop = {});
// GET /feed/counts?kind&leads.
Result<models::activities::ImportanceCounts> fetch_feed_counts(
    const OrgSession& session, std::optional<plovern_core::activities::Kind> kind,
    const std::vector<std::string>& lead_ids, std::stop_token stop = {});
// The three shelves' counts (waiting, snoozed, archived), asked at once; the
// first failure to complete answers and the others are stopped. A 401
// forgets the session.
Result<std::array<models::activities::ImportanceCounts, 3>> fetch_shelf_counts(const OrgSession& session,
                                                                               std::stop_token stop = {});

// POST /activities/{id}/settle with {}; a 409 answers the activity's card
// as the server now has it. Notifies nothing.
Result<ActivityCard> send_settle_activity(const OrgSession& session, std::string_view id,
                                          std::stop_token stop = {});

// POST /activities/{id}/snooze {"until": until_ms}; a 401 forgets the session.
Result<ActivityCard> send_snooze_activity(const OrgSession& session, std::string_view id,
                                          std::int64_t until_ms, std::stop_token stop = {});

}  // namespace plovern_lib::remote

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::Cards> = [] {
  using T = plovern_lib::remote::Cards;
  return record<T>("plovern_lib::remote::Cards", open.exact_array_form(), "",
                   field("cards", &T::cards, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Cards);
template <>
inline constexpr auto description<plovern_lib::remote::Acted> = [] {
  using T = plovern_lib::remote::Acted;
  return record<T>("plovern_lib::remote::Acted", open.no_array_form(), "", flatten(&T::activity),
                   field("proposal", &T::proposal, optional), field("schedules", &T::schedules, required),
                   field("engagements", &T::engagements, required),
                   field("responses", &T::responses, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::Acted);
template <>
inline constexpr auto description<plovern_lib::remote::ReviewCards> = [] {
  using T = plovern_lib::remote::ReviewCards;
  return record<T>("plovern_lib::remote::ReviewCards", open, "", field("cards", &T::cards, required),
                   field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::ReviewCards);
}  // namespace plovern_core::json
