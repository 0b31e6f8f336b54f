#include "desktop/state/review.h"

#include <array>

#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/requests.h"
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

template <class E>
std::optional<std::string> word(const std::optional<E>& value) {
  if (!value) return std::nullopt;
  return json::to_json(*value).template get<std::string>();
}

// The ids joined by "," (the builder encodes the commas), none when empty.
std::optional<std::string> joined(const std::vector<std::string>& ids) {
  if (ids.empty()) return std::nullopt;
  std::string out;
  for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

std::int64_t sum(const ImportanceCounts& counts) {
  return counts.high + counts.medium + counts.low;
}

// Copies the session and runs one move of the activity; notifies
// activities only once the server confirmed it.
template <class Move>
Result<ActivityCard> move_activity(AppState& state, Move move) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto card = move(*session);
  if (card) state.notify_changed({cloud::Topic::activities});
  return card;
}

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
  cloud::PathBuilder path;
  path.word("feed")
      .query("kind", word(query.kind))
      .query("leads", joined(query.lead_ids))
      .query("importance", word(query.importance))
      .query("from", query.from)
      .query("limit", std::to_string(remote::clamp_limit(limit)));
  return remote::fetch_feed_page(*session, path, stop);
}

Result<ImportanceCounts> count_feed(AppState& state, std::optional<plovern_core::activities::Kind> kind,
                                    const std::vector<std::string>& lead_ids, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  cloud::PathBuilder path;
  path.word("feed").word("counts").query("kind", word(kind)).query("leads", joined(lead_ids));
  return remote::fetch_importance_counts(*session, path, stop);
}

Result<CardPage> review_cards(AppState& state, Shelf shelf,
                              std::optional<plovern_core::activities::Importance> importance,
                              std::optional<std::string> from, std::uint32_t limit, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto page = remote::fetch_review_cards(*session, shelf, importance, std::move(from), limit, stop);
  if (!page) return std::unexpected(std::move(page.error()));
  return CardPage{std::move(page->cards), std::move(page->next)};
}

Result<ToReview> to_review(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  constexpr std::array shelves{Shelf::waiting, Shelf::snoozed, Shelf::archived};
  std::vector<cloud::CloudRequest> requests;
  for (Shelf shelf : shelves) {
    auto path = cloud::org_path(session->org, *remote::review_counts_path(shelf).build());
    if (!path) return std::unexpected(cloud::detail::unusable_org().text);
    requests.push_back({.body = std::nullopt,
                        .method = cloud::Method::get,
                        .path = std::move(*path),
                        .token = session->token});
  }
  auto& conn = session->client->connection();
  const auto start = conn.now();
  auto got = cloud::fan_out(conn, requests, {.join = cloud::Join::first_failure}, stop);
  std::vector<ImportanceCounts> counts;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::size_t at = got.first_failure.value_or(i);
    std::expected<ImportanceCounts, cloud::CloudError> read =
        got.outcomes[at] ? cloud::read_answer<ImportanceCounts>(conn, cloud::Method::get, requests[at].path,
                                                                start, *got.outcomes[at])
                         : std::unexpected(got.outcomes[at].error());
    auto kept = cloud::forget_session_if_signed_out(*session->client, session->token, std::move(read));
    if (!kept) return std::unexpected(std::move(kept.error()));
    counts.push_back(*kept);
  }
  return ToReview{sum(counts[0]), counts[0], sum(counts[1]), sum(counts[2])};
}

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
  return act(state, id, "remove", stop);
}

Result<models::activities::FeedPage> window_feed(AppState& state, FeedQuery query, std::stop_token stop) {
  return feed(state, query, window_feed_limit, stop);
}

}  // namespace plovern_lib::state
