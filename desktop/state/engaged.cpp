/*
 * Sends what was learned of LinkedIn comments and engagements to the server and answers with the
 * activities it concerns. Each call that reaches the server takes the organisation session once
 * and uses it for both the send and what is read back, so the two can't name different
 * organisations. The three calls that record something end in one shared step, which fetches the
 * cards and tells the window. Tidying a notification is separate and touches neither state nor
 * network; it has to run before the notification is recorded, since recording checks only the
 * commented URN again. Failures come back as sentences in the Result.
 */
#include "desktop/state/engaged.h"

#include "desktop/remote/engaged.h"
#include "desktop/remote/engagements.h"
#include "desktop/remote/review.h"
#include "desktop/state/app_state.h"
#include "json/record.h"
#include "linkedin/address.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::state::ShownReply);

namespace plovern_lib::state {

namespace json = plovern_core::json;
using json::Json;
using plovern_core::unicode::trim;

namespace {

// What a recording that names the activities it changed goes on with once
// the server took it: the cards of those activities, and the window told
// when there are any. The server has the change whatever the read-back
// does, so a failing read-back still tells the window and says so.
Result<std::vector<ActivityCard>> cards_of_recorded(AppState& state, const cloud::OrgSession& session,
                                                    const Json& answer, std::vector<cloud::Topic> topics,
                                                    std::string_view recorded_but, std::stop_token stop) {
  auto named = json::from_value<models::activities::Activities>(answer);
  if (!named) return std::unexpected(cloud::unexpected_shape_sentence(named.error(), {session.token}));
  // An empty list means the server changed nothing, so there is no read-back and no topic is told.
  if (named->activities.empty()) return std::vector<ActivityCard>{};
  auto cards = remote::fetch_cards_of_activities(session, named->activities, stop);
  // An empty `recorded_but` makes a failed read-back leave here with its own error, before the
  // window is told. With a prefix the failure goes on instead: the topics are told first, then an
  // error such as "timed out" is answered as "The response was recorded, but timed out".
  if (recorded_but.empty() && !cards) return cards;
  state.notify_changed(std::move(topics));
  if (!cards) return std::unexpected(std::string(recorded_but) + cards.error());
  return cards;
}

bool names_a_comment(std::string_view urn) {
  return plovern_core::linkedin::comment_id_from_urn(urn).has_value();
}

// Answers an owned copy, so a caller can assign it back over the very string `text` views.
Result<std::string> trimmed(std::string_view text, std::string_view empty_sentence) {
  auto kept = trim(text);
  if (kept.empty()) return std::unexpected(std::string(empty_sentence));
  return std::string(kept);
}

}  // namespace

Result<std::vector<ActivityCard>> activities_for_comments(AppState& state,
                                                          const std::vector<std::string>& urns,
                                                          std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // An empty `urns` is sent like any other list. This is a lookup, so no topic is told here.
  auto answer = remote::engaged::send_comment_urns(*session, urns, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return remote::read_activities(*answer, *session, stop);
}

Result<std::vector<ActivityCard>> record_by_hand(AppState& state, plovern_core::activities::Kind kind,
                                                 std::string_view linkedin_id,
                                                 plovern_core::engagements::ByHand made,
                                                 std::stop_token stop) {
  if (kind == plovern_core::activities::Kind::reaction)
    return std::unexpected(std::string("only a lead's post or comment can be engaged with"));
  // `made` is given up to the check, and what gets sent below is the checked value it answers.
  // Both refusals come before the session, so bad input gets its own sentence even when no
  // organisation is at hand.
  auto checked = remote::check_by_hand_comment(std::move(made));
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto answer =
      remote::engaged::send_engaged(*session, kind, linkedin_id, remote::write_by_hand(*checked), stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return cards_of_recorded(state, *session, *answer, {cloud::Topic::engagements, cloud::Topic::activities},
                           "The engagement was recorded, but ", stop);
}

Result<std::vector<ActivityCard>> complete_replies(AppState& state, const std::vector<ShownReply>& replies,
                                                   std::stop_token stop) {
  Json kept = Json::array();
  // Trimming only decides whether a reply counts: "  ok " is kept with its spaces, while one of
  // spaces alone is dropped.
  for (const auto& reply : replies)
    if (!trim(reply.text).empty()) kept.push_back(json::to_json(reply));
  // Answered before the session is asked for, so nothing but blank replies succeeds even without
  // one.
  if (kept.empty()) return std::vector<ActivityCard>{};
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto answer = remote::engaged::send_shown_replies(*session, std::move(kept), stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  // Nothing new is recorded here, only texts completed: a failing read-back
  // answers its own sentence and tells nothing.
  return cards_of_recorded(state, *session, *answer, {cloud::Topic::activities}, "", stop);
}

// Works on its own copy and stops at the first refusal, so a caller never gets a half-tidied
// notification.
Result<Notified> tidy_notified(Notified notified) {
  namespace parts = models::responses::parts;
  if (!names_a_comment(notified.comment_urn))
    return std::unexpected(notified.comment_urn + " names no comment");
  auto name = trimmed(notified.by.name, "who answered has no name");
  if (!name) return std::unexpected(std::move(name.error()));
  notified.by.name = std::move(*name);
  // Null for any other kind of response, which then passes unchecked. The pointer reaches into
  // `notified`, so the trimmed text lands in what is returned.
  if (auto* reply = std::get_if<parts::Reply>(&notified.response)) {
    if (!names_a_comment(reply->urn))
      return std::unexpected("the reply's " + reply->urn + " names no comment");
    auto text = trimmed(reply->text, "the reply is empty");
    if (!text) return std::unexpected(std::move(text.error()));
    reply->text = std::move(*text);
  }
  if (notified.comment_text) {
    auto text = trim(*notified.comment_text);
    // The new string is built before the assignment replaces the old one, which `text` may still
    // view.
    notified.comment_text = text.empty() ? std::nullopt : std::optional<std::string>(text);
  }
  return notified;
}

Result<std::vector<ActivityCard>> record_response(AppState& state, const Notified& notified,
                                                  std::stop_token stop) {
  if (!names_a_comment(notified.comment_urn))
    return std::unexpected(notified.comment_urn + " names no comment");
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  Json body = json::to_json(notified);
  // A trial run whose output is dropped: the strict handler throws on text that isn't valid UTF-8,
  // and catching that here turns it into an error sentence before anything is sent.
  try {
    (void)body.dump(-1, ' ', false, Json::error_handler_t::strict);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("the response can't be sent (") + e.what() + ")");
  }
  auto answer = remote::engaged::send_response(*session, std::move(body), stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return cards_of_recorded(state, *session, *answer, {cloud::Topic::activities},
                           "The response was recorded, but ", stop);
}

Result<Responses> list_responses(AppState& state, std::string_view activity_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::engaged::fetch_responses(*session, activity_id, stop);
}

}  // namespace plovern_lib::state
