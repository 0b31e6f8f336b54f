#pragma once

// The operations on the paced queue: a page of schedules with the activities
// they engage with, cancelling one, and sending a failed one again.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/activities.h"
#include "desktop/models/activity_card.h"
#include "desktop/models/schedules.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "schedules/engage.h"
#include "schedules/status.h"

namespace plovern_lib {
class AppState;
namespace state {

using models::activities::ActivityCard;

struct ScheduleCard {
  models::schedules::Schedule schedule;
  std::optional<models::activities::Activity> activity;
  bool operator==(const ScheduleCard&) const = default;
};

struct SchedulePage {
  std::vector<ScheduleCard> schedules;
  std::optional<std::string> next;
  bool operator==(const SchedulePage&) const = default;
};

// Each schedule with the first activity of the page whose proposal it is.
Result<SchedulePage> schedules(AppState& state, const std::vector<plovern_core::schedules::Status>& statuses,
                               const std::optional<std::string>& from, std::uint32_t limit,
                               std::stop_token stop = {});
// Schedules what the user chose (with now, all of it goes out at once),
// tells the window of the schedules and activities whatever the answer, and
// answers the activity's card read back. Once the schedule is made, a failed
// read-back says so: "The schedule was made, but " and the read's sentence.
Result<ActivityCard> schedule_engagement(AppState& state, std::string_view activity_id,
                                         const plovern_core::schedules::Engage& engage, bool now,
                                         std::stop_token stop = {});
Result<void> cancel_schedule(AppState& state, std::string_view id, std::stop_token stop = {});
Result<void> retry_schedule(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::ScheduleCard> = [] {
  using T = plovern_lib::state::ScheduleCard;
  return record<T>(
      "plovern_lib::state::ScheduleCard", open,
      "A schedule with the activity it engages with; `None` only if that was deleted, which the app\n"
      "never does.",
      field("schedule", &T::schedule, required), field("activity", &T::activity, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ScheduleCard);
template <>
inline constexpr auto description<plovern_lib::state::SchedulePage> = [] {
  using T = plovern_lib::state::SchedulePage;
  return record<T>(
      "plovern_lib::state::SchedulePage", open,
      "A page of the schedules in some statuses, and the schedule the next page starts at (its id,\n"
      "to pass back as where to start); `None` after the last page.",
      field("schedules", &T::schedules, required), field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::SchedulePage);
}  // namespace plovern_core::json
