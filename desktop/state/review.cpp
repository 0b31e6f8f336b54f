/*
 * Joins the signed-in session to the remote calls of the review and keeps no state of its own.
 * Reads take the session, make one remote call and pass its result or its error on, at most
 * reshaping it. Changes to an activity all pass through move_activity, the single place where the
 * window is notified, so a new move should go through it too.
 */
#include "desktop/state/review.h"

#include "desktop/schedule/local_time.h"
#include "desktop/state/app_state.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::FeedQuery);
PLOVERN_JSON_CODEC(plovern_lib::state::CardPage);
PLOVERN_JSON_CODEC(plovern_lib::state::ToReview);

namespace plovern_lib::state {

namespace json = plovern_core::json;
using models::activities::FeedPage;
using models::activities::ImportanceCounts;

namespace {

// Makes the shelf totals; 2 high, 5 medium and 1 low give 8.
std::int64_t sum(const ImportanceCounts& counts) {
  return counts.high + counts.medium + counts.low;
}

// Copies the session and runs one move of the activity; notifies
// activities only once the server confirmed it.
template <class Move>
Result<ActivityCard> move_activity(AppState& state, Move move) {
  // Without a session the move is never run, so nothing is sent.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto card = move(*session);
  if (card) state.notify_changed({cloud::Topic::activities});
  return card;
}

// For the moves that differ only in their action word, which ends the request's path. The lambda
// may capture by reference because it runs before this returns.
Result<ActivityCard> act(AppState& state, std::string_view id, std::string_view action,
                         std::stop_token stop) {
  return move_activity(state, [&](const cloud::OrgSession& session) {
    return remote::send_activity_action(session, id, action, stop);
  });
}

}  // namespace

Result<FeedPage> feed(AppState& state, const FeedQuery& query, std::uint32_t limit, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The limit is passed on as given and bounded further down: 250 goes out as 100, and 0 as 1.
  return remote::fetch_feed(*session, query.kind, query.lead_ids, query.importance, query.from, limit, stop);
}

Result<ImportanceCounts> count_feed(AppState& state, std::optional<plovern_core::activities::Kind> kind,
                                    const std::vector<std::string>& lead_ids, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_feed_counts(*session, kind, lead_ids, stop);
}

Result<CardPage> review_cards(AppState& state, Shelf shelf,
                              std::optional<plovern_core::activities::Importance> importance,
                              std::optional<std::string> from, std::uint32_t limit, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto page = remote::fetch_review_cards(*session, shelf, importance, std::move(from), limit, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  // The server's `cards` become `activities` here; `next` is none after the last page.
  return CardPage{std::move(page->cards), std::move(page->next)};
}

Result<ToReview> to_review(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto counts = remote::fetch_shelf_counts(*session, stop);
  if (!counts) return std::unexpected(std::move(counts.error()));
  // Unpacked by position: waiting, snoozed, archived. Another order would still compile and put
  // the totals under the wrong names.
  const auto& [waiting, snoozed, archived] = *counts;
  // Only the waiting shelf keeps its split by importance. Counts of 2/5/1, 1/1/1 and 0/4/0 give a
  // total of 8, 3 snoozed and 4 archived.
  return ToReview{sum(waiting), waiting, sum(snoozed), sum(archived)};
}

// Has its own remote call because a refusal as settled already is answered with the card read
// back. That counts as success, so the window is told then too.
Result<ActivityCard> settle_activity(AppState& state, std::string_view id, std::stop_token stop) {
  return move_activity(state, [&](const cloud::OrgSession& session) {
    return remote::send_settle_activity(session, id, stop);
  });
}

Result<ActivityCard> archive_activity(AppState& state, std::string_view id, std::stop_token stop) {
  return act(state, id, "archive", stop);
}

Result<ActivityCard> unarchive_activity(AppState& state, std::string_view id, std::stop_token stop) {
  return act(state, id, "unarchive", stop);
}

Result<ActivityCard> wake_activity(AppState& state, std::string_view id, std::stop_token stop) {
  return act(state, id, "wake", stop);
}

Result<ActivityCard> delete_activity(AppState& state, std::string_view id, std::stop_token stop) {
  // The server's word for this move is "remove", not "delete".
  return act(state, id, "remove", stop);
}

Result<ActivityCard> snooze_activity_at(AppState& state, std::string_view id, std::int64_t now_ms,
                                        const schedule::Zone& zone, std::stop_token stop) {
  // At 23:59 in Berlin on 10 June, 21:59 UTC, this gives 22:00 UTC, one minute later.
  auto until = schedule::next_local_day_start(now_ms, zone);
  if (!until) return std::unexpected(std::move(until.error()));
  return move_activity(state, [&](const cloud::OrgSession& session) {
    return remote::send_snooze_activity(session, id, *until, stop);
  });
}

Result<ActivityCard> snooze_activity(AppState& state, std::string_view id, std::stop_token stop) {
  // The clock and the zone are read only here; snooze_activity_at takes both as arguments and so
  // gives the same answer for a fixed moment.
  return snooze_activity_at(state, id, state.clocks.system(), schedule::Zone::computer(), stop);
}

Result<models::activities::FeedPage> window_feed(AppState& state, FeedQuery query, std::stop_token stop) {
  return feed(state, query, window_feed_limit, stop);
}

}  // namespace plovern_lib::state
