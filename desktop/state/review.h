#pragma once

// The review feed's operations: the feed and its counts, one shelf's page of
// cards, how many wait on each shelf, and the moves of one activity. Each
// copies the session first; the moves tell the window that activities
// changed, only after the server confirmed them.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/models/activities.h"
#include "desktop/models/activity_card.h"
#include "desktop/remote/review.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
namespace schedule {
class Zone;
}
}  // namespace plovern_lib

namespace plovern_lib::state {

using models::activities::ActivityCard;

using remote::Shelf;

// The feed's filter.
struct FeedQuery {
  std::optional<plovern_core::activities::Kind> kind;
  std::vector<std::string> lead_ids;  // empty for every lead
  std::optional<plovern_core::activities::Importance> importance;
  std::optional<std::string> from;
  bool operator==(const FeedQuery&) const = default;
};

struct CardPage {
  std::vector<ActivityCard> activities;
  std::optional<std::string> next;
  bool operator==(const CardPage&) const = default;
};

struct ToReview {
  std::int64_t total = 0;
  models::activities::ImportanceCounts by_importance;
  std::int64_t snoozed = 0;
  std::int64_t archived = 0;
  bool operator==(const ToReview&) const = default;
};

// GET /feed?kind&leads&importance&from&limit.
Result<models::activities::FeedPage> feed(AppState& state, const FeedQuery& query, std::uint32_t limit,
                                          std::stop_token stop = {});
// The window's feed, 50 activities a page.
inline constexpr std::uint32_t window_feed_limit = 50;
Result<models::activities::FeedPage> window_feed(AppState& state, FeedQuery query, std::stop_token stop = {});
// GET /feed/counts?kind&leads.
Result<models::activities::ImportanceCounts> count_feed(AppState& state,
                                                        std::optional<plovern_core::activities::Kind> kind,
                                                        const std::vector<std::string>& lead_ids,
                                                        std::stop_token stop = {});
Result<CardPage> review_cards(AppState& state, Shelf shelf,
                              std::optional<plovern_core::activities::Importance> importance,
                              std::optional<std::string> from, std::uint32_t limit,
                              std::stop_token stop = {});
// The three shelves' counts, asked at once; the first failure to complete
// answers and the others are stopped.
Result<ToReview> to_review(AppState& state, std::stop_token stop = {});

Result<ActivityCard> settle_activity(AppState& state, std::string_view id, std::stop_token stop = {});
Result<ActivityCard> archive_activity(AppState& state, std::string_view id, std::stop_token stop = {});
Result<ActivityCard> unarchive_activity(AppState& state, std::string_view id, std::stop_token stop = {});
Result<ActivityCard> wake_activity(AppState& state, std::string_view id, std::stop_token stop = {});
Result<ActivityCard> delete_activity(AppState& state, std::string_view id, std::stop_token stop = {});
// Snoozes until the next local midnight after `now_ms` in `zone`: "no
// tomorrow to snooze until" before the session is looked at; notifies
// activities on success.
Result<ActivityCard> snooze_activity_at(AppState& state, std::string_view id, std::int64_t now_ms,
                                        const schedule::Zone& zone, std::stop_token stop = {});
// snooze_activity_at from the state's clock, in the computer's zone.
Result<ActivityCard> snooze_activity(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::FeedQuery> = [] {
  using T = plovern_lib::state::FeedQuery;
  return record<T>("plovern_lib::state::FeedQuery", open, "", field("kind", &T::kind, optional),
                   field("leadIds", &T::lead_ids, defaulted), field("importance", &T::importance, optional),
                   field("from", &T::from, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::FeedQuery);
template <>
inline constexpr auto description<plovern_lib::state::CardPage> = [] {
  using T = plovern_lib::state::CardPage;
  return record<T>(
      "plovern_lib::state::CardPage", open,
      "A page of activities as the review shows them ([`ActivityCard`]), those to review or one\n"
      "lead's, and the activity the next page starts at (its id, to pass back as where to start);\n"
      "`None` after the last page.",
      field("activities", &T::activities, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::CardPage);
template <>
inline constexpr auto description<plovern_lib::state::ToReview> = [] {
  using T = plovern_lib::state::ToReview;
  return record<T>(
      "plovern_lib::state::ToReview", open,
      "How many activities wait for the user's review: `total`, the Activity tab's count and To\n"
      "review's pill's, and `by_importance`, the counts of its sub-tabs, the unranked ones with\n"
      "medium, which add up to it; `snoozed`, those the user snoozed out of it until later, the\n"
      "Snoozed sub-tab's count; and `archived`, those they archived, the Archived sub-tab's; each in\n"
      "none of the others:\n"
      "`{ \"total\": 8, \"byImportance\": { \"high\": 2, \"medium\": 5, \"low\": 1 }, \"snoozed\": 3,\n"
      "   \"archived\": 4 }`.",
      field("total", &T::total, required), field("byImportance", &T::by_importance, required),
      field("snoozed", &T::snoozed, required), field("archived", &T::archived, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ToReview);
}  // namespace plovern_core::json
