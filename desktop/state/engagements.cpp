/*
 * Lists, records and deletes the engagements of one activity on the org's server. Each operation
 * needs the org session from the app state before its first request, and the first step that fails
 * ends it with that step's sentence. The two operations that change something notify engagements
 * and activities together, after the server has accepted the change.
 */
#include "desktop/state/engagements.h"

#include "desktop/remote/engagements.h"
#include "desktop/remote/review.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

namespace made = plovern_core::engagements::made;

Result<std::vector<models::engagements::Engagement>> list_engagements(AppState& state, std::string_view id,
                                                                      std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_engagements(*session, id, stop);
}

Result<models::activities::ActivityCard> record_engagement(AppState& state, std::string_view id,
                                                           plovern_core::engagements::ByHand made,
                                                           plovern_core::engagements::Source source,
                                                           std::stop_token stop) {
  // The check needs no session, so a refused comment ends here before the card is requested.
  auto checked = remote::check_by_hand_comment(std::move(made));
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto card = remote::fetch_activity_card(*session, id, stop);
  if (!card) return std::unexpected(std::move(card.error()));
  // Only the card tells the activity's kind, so it is read before anything is recorded. The
  // parameter `made` does not hide the namespace in `made::Comment`: a name before `::` is looked
  // up among namespaces, types and templates only.
  if (card->activity.kind == plovern_core::activities::Kind::comment &&
      !std::holds_alternative<made::Comment>(*checked))
    return std::unexpected(
        std::string("a lead's comment only gets a reply: it cannot be reacted to or reposted"));
  if (auto sent = remote::send_record_engagement(*session, id, *checked, source, stop); !sent)
    return std::unexpected(std::move(sent.error()));

  // Recorded: told before the card is read again, so a failing read loses
  // no notification.
  state.notify_changed({Topic::engagements, Topic::activities});
  // The first card was read before the engagement existed, so it cannot serve as the answer.
  auto fresh = remote::fetch_activity_card(*session, id, stop);
  if (!fresh) return std::unexpected("The engagement was recorded, but " + fresh.error());
  return fresh;
}

Result<void> delete_engagement(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto deleted = remote::send_delete_engagement(*session, id, stop);
  // A failed delete returns before the notification, so no topic is told of a change that did not
  // happen.
  if (!deleted) return deleted;
  state.notify_changed({Topic::engagements, Topic::activities});
  return {};
}

}  // namespace plovern_lib::state
