// The review feed's shelves, a page of 20 cards at a time, the moves of one
// activity, and scheduling and recording engagements: the operations the
// review tools await too.

#include "desktop/remote/review.h"

#include "desktop/commands/rows.h"
#include "desktop/remote/engagements.h"
#include "desktop/state/review.h"
#include "desktop/state/schedules.h"

namespace plovern_lib::commands {

namespace {

using plovern_core::activities::Importance;
using state::ActivityCard;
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

template <Result<ActivityCard> (*Move)(AppState&, std::string_view, std::stop_token)>
Result<ActivityCard> move(AppState& s, const std::string& id, std::stop_token stop) {
  return Move(s, id, stop);
}

Result<ActivityCard> schedule_engagement(AppState& s, const std::string& id,
                                         const plovern_core::schedules::Engage& engage, bool now,
                                         std::stop_token stop) {
  return state::schedule_engagement(s, id, engage, now, stop);
}

// The window records what the user says they did.
Result<ActivityCard> record_engagement(AppState& s, const std::string& id,
                                       plovern_core::engagements::ByHand made, std::stop_token stop) {
  return remote::send_record_engagement(s, id, std::move(made), plovern_core::engagements::Source::manual,
                                        stop);
}

Result<std::vector<models::engagements::Engagement>> list_engagements(AppState& s, const std::string& id,
                                                                      std::stop_token stop) {
  return remote::fetch_engagements(s, id, stop);
}

Result<void> delete_engagement(AppState& s, const std::string& id, std::stop_token stop) {
  return remote::send_delete_engagement(s, id, stop);
}

constexpr Command rows[] = {
    command<&review>("review", "importance", "from"),
    command<&shelf<Shelf::snoozed>>("snoozed", "from"),
    command<&shelf<Shelf::archived>>("archived", "from"),
    command<&move<&state::settle_activity>>("settle_activity", "activityId"),
    command<&move<&remote::send_snooze_activity>>("snooze_activity", "activityId"),
    command<&move<&state::wake_activity>>("wake_activity", "activityId"),
    command<&move<&state::archive_activity>>("archive_activity", "activityId"),
    command<&move<&state::unarchive_activity>>("unarchive_activity", "activityId"),
    command<&move<&state::delete_activity>>("delete_activity", "activityId"),
    command<&schedule_engagement>("schedule_engagement", "activityId", "engage", "now"),
    command<&record_engagement>("record_engagement", "activityId", "made"),
    command<&list_engagements>("list_engagements", "activityId"),
    command<&delete_engagement>("delete_engagement", "id"),
};

}  // namespace

Table review_commands() {
  return rows;
}

}  // namespace plovern_lib::commands
