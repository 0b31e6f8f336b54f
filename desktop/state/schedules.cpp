/*
 * Lists schedules paired with their activities, and creates, cancels or retries them on the
 * server. Each call first needs an organisation session and returns its refusal without sending.
 * Cancel and retry share one helper that differs only in the send function it is given, while
 * making a schedule has its own path because it also reads the activity back.
 */
#include "desktop/state/schedules.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/review.h"
#include "desktop/remote/schedules.h"
#include "desktop/state/app_state.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::ScheduleCard);
PLOVERN_JSON_CODEC(plovern_lib::state::SchedulePage);

namespace plovern_lib::state {

namespace {

using SendOne = Result<void> (*)(const cloud::OrgSession&, std::string_view, std::stop_token);

// Copies the session, sends, and tells the window of the schedules only
// after success.
Result<void> change_one(AppState& state, SendOne send, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto sent = send(*session, id, stop);
  // A failed send returns before the notification, so listeners are not told of a change that did
  // not happen.
  if (!sent) return sent;
  state.notify_changed({Topic::schedules});
  return {};
}

}  // namespace

Result<SchedulePage> schedules(AppState& state, const std::vector<plovern_core::schedules::Status>& statuses,
                               const std::optional<std::string>& from, std::uint32_t limit,
                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto answer = remote::fetch_schedules_page(*session, statuses, from, limit, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  SchedulePage page;
  page.next = std::move(answer->next);
  page.schedules.reserve(answer->schedules.size());
  for (auto& schedule : answer->schedules) {
    ScheduleCard card;
    card.schedule = std::move(schedule);
    // The first activity with the same proposal id wins, and one without a proposal id can't
    // match. It is copied, not moved, so a later schedule with the same proposal still finds it
    // whole. The id is read from the card because the schedule has already been moved there. A
    // schedule without a match is still listed, its activity left unset.
    for (const auto& activity : answer->activities) {
      if (!activity.proposal_id || *activity.proposal_id != card.schedule.proposal_id) continue;
      card.activity = activity;
      break;
    }
    page.schedules.push_back(std::move(card));
  }
  return page;
}

Result<ActivityCard> schedule_engagement(AppState& state, std::string_view activity_id,
                                         const plovern_core::schedules::Engage& engage, bool now,
                                         std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto scheduled = remote::send_schedule_engagement(*session, activity_id, engage, now, stop);
  // The window reads both again whatever the server answered.
  state.notify_changed({Topic::schedules, Topic::activities});
  if (!scheduled) return std::unexpected(std::move(scheduled.error()));
  auto card = remote::fetch_activity_card(*session, activity_id, stop);
  // The schedule already exists at this point and only reading the card back failed. The prefix
  // says so, since a bare error would read as if nothing had been made and invite a second try.
  if (!card) return std::unexpected("The schedule was made, but " + card.error());
  return card;
}

Result<void> cancel_schedule(AppState& state, std::string_view id, std::stop_token stop) {
  return change_one(state, &remote::send_cancel_schedule, id, stop);
}

Result<void> retry_schedule(AppState& state, std::string_view id, std::stop_token stop) {
  return change_one(state, &remote::send_retry_schedule, id, stop);
}

}  // namespace plovern_lib::state
