// The review feed's shelves, a page of 20 cards at a time, the moves of one
// activity, and scheduling and recording engagements: the operations the
// review tools await too.

#include "desktop/state/review.h"

#include "desktop/commands/rows.h"
#include "desktop/state/engagements.h"
#include "desktop/state/schedules.h"

namespace plovern_lib::commands {

namespace {

using models::activities::ActivityCard;
using plovern_core::activities::Importance;
using state::CardPage;
using state::Shelf;

// The window reads a shelf 20 cards at a time.
constexpr std::uint32_t window_page = 20;

Result<CardPage> review(AppState& s, std::optional<Importance> importance, std::optional<std::string> from,
                        std::stop_token stop) {
  return state::review_cards(s, Shelf::waiting, importance, std::move(from), window_page, stop);
}

template <Shelf S>
Result<CardPage> shelf(AppState& s, std::optional<std::string> from, std::stop_token stop) {
  return state::review_cards(s, S, std::nullopt, std::move(from), window_page, stop);
}

// The window records what the user says they did.
Result<ActivityCard> record_engagement(AppState& s, std::string_view id,
                                       plovern_core::engagements::ByHand made, std::stop_token stop) {
  return state::record_engagement(s, id, std::move(made), plovern_core::engagements::Source::manual, stop);
}

constexpr Command review_rows[] = {
    command<&review>("review", "importance", "from"),
    command<&shelf<Shelf::snoozed>>("snoozed", "from"),
    command<&shelf<Shelf::archived>>("archived", "from"),
    command<&state::settle_activity>("settle_activity", "activityId"),
    command<&state::snooze_activity>("snooze_activity", "activityId"),
    command<&state::wake_activity>("wake_activity", "activityId"),
    command<&state::archive_activity>("archive_activity", "activityId"),
    command<&state::unarchive_activity>("unarchive_activity", "activityId"),
    command<&state::delete_activity>("delete_activity", "activityId"),
    command<&state::schedule_engagement>("schedule_engagement", "activityId", "engage", "now"),
    command<&record_engagement>("record_engagement", "activityId", "made"),
    command<&state::list_engagements>("list_engagements", "activityId"),
    command<&state::delete_engagement>("delete_engagement", "id"),
};

}  // namespace

Table review_commands() {
  return review_rows;
}

}  // namespace plovern_lib::commands
