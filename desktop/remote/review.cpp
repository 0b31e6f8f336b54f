/*
 * Reads and changes activities through the organisation's endpoints and hands back cards, pages or
 * counts. Single requests give a path below the organisation to a cloud helper, whereas
 * fetch_activity_cards and fetch_shelf_counts build complete requests, run them together through
 * fan_out and read the answers themselves. Changes to an activity pass through read_activity_card,
 * which keeps the failure's kind, and its callers then let forget_session_if_signed_out turn the
 * outcome into a Result. An id that forms no path ends a call before anything is sent.
 */
#include "desktop/remote/review.h"

#include <chrono>

#include "desktop/cloud/fan_out.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::Cards);
PLOVERN_JSON_CODEC(plovern_lib::remote::Acted);
PLOVERN_JSON_CODEC(plovern_lib::remote::ReviewCards);

namespace plovern_lib::remote {

namespace json = plovern_core::json;
using cloud::CloudError;
using cloud::Method;
using models::activities::FeedPage;
using models::activities::ImportanceCounts;

namespace {

// Ids a card request carries at most.
constexpr std::size_t card_chunk = 100;

// Shared by ids that form no path and ids the server sends no card for, so a caller sees one
// sentence for both.
std::string no_activity(std::string_view id) {
  return "no activity with id " + std::string(id);
}

// Writes an enum as its JSON word for use in a query; an unset value stays unset instead of
// becoming an empty word. The result of to_json depends on E, which is why get needs the template
// keyword.
template <class E>
std::optional<std::string> word(const std::optional<E>& value) {
  if (!value) return std::nullopt;
  return json::to_json(*value).template get<std::string>();
}

// The ids joined by "," (the builder encodes the commas), none when empty.
std::optional<std::string> joined(const std::vector<std::string>& ids) {
  if (ids.empty()) return std::nullopt;
  std::string out;
  // For "a" and "b", out is still empty at the first id, so no comma is added, and the second
  // appends ",b" to give "a,b".
  for (const auto& id : ids) out += (out.empty() ? "" : ",") + id;
  return out;
}

}  // namespace

// The parts are handed over by position, so their order here has to follow ActivityCard's own.
ActivityCard card_of(Acted acted) {
  return ActivityCard{std::move(acted.activity), std::move(acted.proposal), std::move(acted.schedules),
                      std::move(acted.engagements), std::move(acted.responses)};
}

std::string_view shelf_name(Shelf shelf) {
  switch (shelf) {
    case Shelf::waiting:
      return "waiting";
    case Shelf::snoozed:
      return "snoozed";
    case Shelf::archived:
      return "archived";
  }
  // Reached only by a value outside the three enumerators, such as one cast from a number; it is
  // named as waiting.
  return "waiting";
}

std::uint32_t clamp_limit(std::uint32_t limit) {
  // The explicit type is needed because std::clamp cannot deduce one type from a uint32_t and two
  // int literals.
  return std::clamp<std::uint32_t>(limit, 1, 100);
}

Result<std::optional<Activity>> fetch_activity(const OrgSession& session, std::string_view id,
                                               std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).build();
  // An id that forms no path reads as an activity that does not exist, not as a failure.
  if (!path) return std::optional<Activity>{};
  return cloud::get_org_json_or_none<Activity>(session, *path, stop);
}

Result<std::optional<json::Json>> fetch_activity_item(const OrgSession& session, std::string_view id,
                                                      std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word("raw").build();
  if (!path) return std::optional<json::Json>{};
  return cloud::get_org_json_or_none<json::Json>(session, *path, stop);
}

Result<std::vector<ActivityCard>> fetch_activity_cards(const OrgSession& session,
                                                       const std::vector<std::string>& ids,
                                                       std::stop_token stop) {
  std::vector<ActivityCard> cards;
  // Comes before the organisation check, so an empty list succeeds even when the session's
  // organisation gives no path.
  if (ids.empty()) return cards;
  // fan_out takes finished requests, so the organisation's part of the path and the token are
  // filled in here rather than by a request helper.
  auto path = cloud::org_path(session.org, "/activities/cards");
  if (!path) return std::unexpected(cloud::detail::unusable_org().text);

  std::vector<cloud::CloudRequest> requests;
  // With 250 ids, at takes the values 0, 100 and 200 and the chunks hold 100, 100 and 50 ids; the
  // std::min keeps the last one from reading past the end.
  for (std::size_t at = 0; at < ids.size(); at += card_chunk) {
    json::Json chunk = json::Json::array();
    for (std::size_t i = at; i < std::min(ids.size(), at + card_chunk); ++i) chunk.push_back(ids[i]);
    // The path is copied into each request, not moved, because the later chunks and read_answer
    // below still use it.
    requests.push_back(cloud::CloudRequest{.body = json::Json{{"ids", std::move(chunk)}},
                                           .method = Method::post,
                                           .path = *path,
                                           .token = session.token});
  }
  auto& conn = session.client->connection();
  // Taken once before any chunk goes out and passed to read_answer for every one of them.
  const auto start = conn.now();
  auto got = cloud::fan_out(conn, requests, {.join = cloud::Join::first_failure}, stop);
  // Wraps a bare error in the expected type forget_session_if_signed_out takes. The failing exits
  // below all go through it, so a signed-out answer is handled alike whether it came from the
  // transfer or from reading the body.
  auto failed = [&](CloudError error) -> Result<std::vector<ActivityCard>> {
    return cloud::forget_session_if_signed_out(
        *session.client, session.token,
        std::expected<std::vector<ActivityCard>, CloudError>(std::unexpected(std::move(error))));
  };
  // Must come before the loop. If chunk 2 fails first and chunk 0 is stopped because of it,
  // walking from index 0 would report the stop instead of the cause.
  if (got.first_failure) return failed(got.outcomes[*got.first_failure].error());
  // Outcomes stand in the order of the requests, not of completion, which keeps the cards in chunk
  // order. A chunk that cannot be read drops the cards already gathered.
  for (auto& outcome : got.outcomes) {
    if (!outcome) return failed(outcome.error());  // stopped before it went out
    auto read = cloud::read_answer<Cards>(conn, Method::post, *path, start, *outcome);
    if (!read) return failed(read.error());
    for (auto& card : read->cards) cards.push_back(std::move(card));
  }
  return cards;
}

Result<ActivityCard> fetch_activity_card(const OrgSession& session, std::string_view id,
                                         std::stop_token stop) {
  auto cards = fetch_activity_cards(session, {std::string(id)}, stop);
  if (!cards) return std::unexpected(std::move(cards.error()));
  // A missing activity shows as a successful answer with no card. This test also makes back()
  // below valid.
  if (cards->empty()) return std::unexpected(no_activity(id));
  return std::move(cards->back());
}

Result<std::vector<ActivityCard>> fetch_cards_of_activities(const OrgSession& session,
                                                            const std::vector<Activity>& activities,
                                                            std::stop_token stop) {
  std::vector<std::string> ids;
  ids.reserve(activities.size());
  // Ids go over one for one, so an activity listed twice is asked for twice.
  for (const auto& activity : activities) ids.push_back(activity.id);
  return fetch_activity_cards(session, ids, stop);
}

// Only the ids are taken from the answer's activities; the cards themselves are requested anew.
Result<std::vector<ActivityCard>> read_activities(const json::Json& answer, const OrgSession& session,
                                                  std::stop_token stop) {
  auto read = json::from_value<models::activities::Activities>(answer);
  if (!read) return std::unexpected(cloud::unexpected_shape_sentence(read.error(), {session.token}));
  return fetch_cards_of_activities(session, read->activities, stop);
}

// Leaves the error as a CloudError so that send_settle_activity can recognise a conflict. It does
// not forget the session on a 401, so each caller has to pass the outcome on to
// forget_session_if_signed_out.
std::expected<ActivityCard, CloudError> read_activity_card(Method method, std::string_view area_path,
                                                           std::optional<json::Json> body,
                                                           const OrgSession& session, std::stop_token stop) {
  auto acted = cloud::request_org_json<Acted>(session, method, area_path, std::move(body), stop);
  if (!acted) return std::unexpected(std::move(acted.error()));
  return card_of(std::move(*acted));
}

Result<ActivityCard> send_for_activity_card(const OrgSession& session, std::string_view area_path,
                                            json::Json body, std::stop_token stop) {
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      read_activity_card(Method::post, area_path, std::move(body), session, stop));
}

Result<ActivityCard> send_activity_action(const OrgSession& session, std::string_view id,
                                          std::string_view action, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word(action).build();
  if (!path) return std::unexpected(no_activity(id));
  return send_for_activity_card(session, *path, json::Json::object(), stop);
}

Result<ActivityCard> send_activity_change(const OrgSession& session, std::string_view id,
                                          std::string_view what, json::Json body, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word(what).build();
  if (!path) return std::unexpected(no_activity(id));
  // Calls read_activity_card directly because send_for_activity_card is fixed to POST and this is
  // a PUT.
  return cloud::forget_session_if_signed_out(
      *session.client, session.token, read_activity_card(Method::put, *path, std::move(body), session, stop));
}

Result<ReviewCards> fetch_review_cards(const OrgSession& session, Shelf shelf,
                                       std::optional<plovern_core::activities::Importance> importance,
                                       std::optional<std::string> from, std::uint32_t limit,
                                       std::stop_token stop) {
  std::optional<std::string> level;
  // The same conversion as word() does for the feed's filters.
  if (importance) level = json::to_json(*importance).get<std::string>();
  auto path = cloud::PathBuilder()
                  .word("review")
                  .word("cards")
                  .query("shelf", std::string(shelf_name(shelf)))
                  .query("importance", std::move(level))
                  .query("from", std::move(from))
                  .query("limit", std::to_string(clamp_limit(limit)))
                  .build();
  // The path holds fixed words and query pairs but no id, so it is used without the test that the
  // paths with ids have.
  return cloud::get_org_json<ReviewCards>(session, *path, stop);
}

// Returns the builder unbuilt: fetch_importance_counts builds it itself, and fetch_shelf_counts
// builds it to put the organisation in front.
cloud::PathBuilder review_counts_path(Shelf shelf) {
  cloud::PathBuilder path;
  path.word("review").word("counts").query("shelf", std::string(shelf_name(shelf)));
  return path;
}

Result<ImportanceCounts> fetch_review_counts(const OrgSession& session, Shelf shelf, std::stop_token stop) {
  return fetch_importance_counts(session, review_counts_path(shelf), stop);
}

Result<ImportanceCounts> fetch_importance_counts(const OrgSession& session, const cloud::PathBuilder& path,
                                                 std::stop_token stop) {
  auto built = path.build();
  // The builder comes from the caller and may contain an id that forms no path, hence the test
  // before the request.
  if (!built) return std::unexpected(std::string("there is no such list"));
  return cloud::get_org_json<ImportanceCounts>(session, *built, stop);
}

Result<FeedPage> fetch_feed_page(const OrgSession& session, const cloud::PathBuilder& path,
                                 std::stop_token stop) {
  auto built = path.build();
  if (!built) return std::unexpected(std::string("there is no such list"));
  return cloud::get_org_json<FeedPage>(session, *built, stop);
}

Result<FeedPage> fetch_feed(const OrgSession& session, std::optional<plovern_core::activities::Kind> kind,
                            const std::vector<std::string>& lead_ids,
                            std::optional<plovern_core::activities::Importance> importance,
                            const std::optional<std::string>& from, std::uint32_t limit,
                            std::stop_token stop) {
  cloud::PathBuilder path;
  // Filters that are not set are passed as nullopt. With no leads and a limit of 500, leads is
  // nullopt and the limit goes out as 100.
  path.word("feed")
      .query("kind", word(kind))
      .query("leads", joined(lead_ids))
      .query("importance", word(importance))
      .query("from", from)
      .query("limit", std::to_string(clamp_limit(limit)));
  return fetch_feed_page(session, path, stop);
}

Result<ImportanceCounts> fetch_feed_counts(const OrgSession& session,
                                           std::optional<plovern_core::activities::Kind> kind,
                                           const std::vector<std::string>& lead_ids, std::stop_token stop) {
  cloud::PathBuilder path;
  // Kind and leads are converted by the same helpers as in fetch_feed, so equal arguments select
  // by the same text in both calls.
  path.word("feed").word("counts").query("kind", word(kind)).query("leads", joined(lead_ids));
  return fetch_importance_counts(session, path, stop);
}

Result<std::array<ImportanceCounts, 3>> fetch_shelf_counts(const OrgSession& session, std::stop_token stop) {
  // This order fixes the meaning of the result: index 0 is waiting, 1 snoozed and 2 archived. The
  // length has to agree with the array of 3 below, which is written once per request.
  constexpr std::array shelves{Shelf::waiting, Shelf::snoozed, Shelf::archived};
  std::vector<cloud::CloudRequest> requests;
  for (Shelf shelf : shelves) {
    auto path = cloud::org_path(session.org, *review_counts_path(shelf).build());
    if (!path) return std::unexpected(cloud::detail::unusable_org().text);
    requests.push_back(
        {.body = std::nullopt, .method = Method::get, .path = std::move(*path), .token = session.token});
  }
  auto& conn = session.client->connection();
  const auto start = conn.now();
  auto got = cloud::fan_out(conn, requests, {.join = cloud::Join::first_failure}, stop);
  std::array<ImportanceCounts, 3> counts;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    // Once a request has failed, every round looks at that one. If archived fails first,
    // first_failure is 2, so round 0 already reads outcome 2 and returns its error, and the
    // stopped requests are never reported. With no failure, at is simply i.
    const std::size_t at = got.first_failure.value_or(i);
    // An outcome can hold an error even when first_failure is unset, for instance when stop ended
    // the call before the request went out, so it is tested before it is read.
    std::expected<ImportanceCounts, CloudError> read =
        got.outcomes[at] ? cloud::read_answer<ImportanceCounts>(conn, Method::get, requests[at].path, start,
                                                                *got.outcomes[at])
                         : std::unexpected(got.outcomes[at].error());
    // Runs for good answers too and passes their counts through; a 401 forgets the session and
    // ends the loop just below.
    auto kept = cloud::forget_session_if_signed_out(*session.client, session.token, std::move(read));
    if (!kept) return std::unexpected(std::move(kept.error()));
    counts[i] = *kept;
  }
  return counts;
}

Result<ActivityCard> send_settle_activity(const OrgSession& session, std::string_view id,
                                          std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word("settle").build();
  if (!path) return std::unexpected(no_activity(id));
  // Uses read_activity_card rather than send_for_activity_card because the conflict test below
  // needs the error's kind, which a Result no longer has.
  auto settled = read_activity_card(Method::post, *path, json::Json::object(), session, stop);
  // Settled already: the card as the server has it now.
  if (!settled && settled.error().kind == cloud::CloudErrorKind::conflict)
    return fetch_activity_card(session, id, stop);
  // Success and the failures other than a conflict arrive here. The conflict branch needs no such
  // step, as fetch_activity_cards does it for its own request.
  return cloud::forget_session_if_signed_out(*session.client, session.token, std::move(settled));
}

Result<ActivityCard> send_snooze_activity(const OrgSession& session, std::string_view id,
                                          std::int64_t until_ms, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word("snooze").build();
  if (!path) return std::unexpected(no_activity(id));
  // until_ms goes out as a JSON number exactly as given, zero and negative values included.
  return send_for_activity_card(session, *path, json::Json{{"until", until_ms}}, stop);
}

}  // namespace plovern_lib::remote
