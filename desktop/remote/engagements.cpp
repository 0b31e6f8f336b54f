/*
 * Lists, records and deletes the engagements of an activity over the organisation's cloud session.
 * Each call builds its path first and returns an error without sending anything when the id gives
 * no path, then turns the cloud's answer into a value or a sentence. Recording reads the error's
 * kind itself, so that a conflict gets a sentence fitting the part recorded. It does not call
 * check_by_hand_comment, so trimming and refusing an empty comment are left to its caller.
 */
#include "desktop/remote/engagements.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"
#include "unicode/unicode.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::Engagements);

namespace plovern_lib::remote {

namespace json = plovern_core::json;
namespace made = plovern_core::engagements::made;
using plovern_core::engagements::Source;

namespace {

// What a 409 means, by the part recorded.
std::string_view recorded_already(const ByHand& made) {
  // The numbers are positions in the ByHand variant, so reordering its alternatives would change
  // the sentences without a compile error: index 1, for instance, must stay the taking back of a
  // reaction.
  switch (made.index()) {
    case 0:
      return "this reaction is recorded already";
    case 1:
      return "there is no reaction to take back";
    case 2:
      return "this post is reposted already";
    default:
      return "this comment is recorded already";
  }
}

}  // namespace

void write_reaction(json::Json& object, plovern_core::engagements::Reaction reaction) {
  object["reaction"] = json::to_json(reaction);
}

Result<ByHand> check_by_hand_comment(ByHand made) {
  if (auto* comment = std::get_if<made::Comment>(&made)) {
    comment->text = std::string(plovern_core::unicode::trim(comment->text));
    // Tested after the trim, so a comment made of white space alone is refused as well.
    if (comment->text.empty()) return std::unexpected(std::string("the comment is empty"));
  }
  return made;
}

json::Json write_by_hand(const ByHand& made) {
  return json::to_json(made);
}

Result<std::vector<models::engagements::Engagement>> fetch_engagements(const cloud::OrgSession& session,
                                                                       std::string_view id,
                                                                       std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word("engagements").build();
  if (!path) return std::unexpected("no activity with id " + std::string(id));
  auto listed = cloud::get_org_json<Engagements>(session, *path, stop);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->engagements);
}

Result<void> send_record_engagement(const cloud::OrgSession& session, std::string_view id, const ByHand& made,
                                    Source source, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(id).word("engagements").build();
  if (!path) return std::unexpected("no activity with id " + std::string(id));
  json::Json body = json::Json::object();
  body["made"] = write_by_hand(made);
  body["source"] = json::to_json(source);
  // The CloudError is kept as it came, because its kind must be read before it becomes a sentence.
  auto sent = cloud::request_org_json<json::Json>(session, cloud::Method::post, *path, std::move(body), stop);
  if (sent) return {};
  // Answered before the error is moved from below; a conflict leaves the session alone.
  if (sent.error().kind == cloud::CloudErrorKind::conflict)
    return Result<void>(std::unexpect, recorded_already(made));
  // Only the failure goes on: the answer's value is not moved along.
  auto done = cloud::forget_session_if_signed_out(
      *session.client, session.token,
      std::expected<void, cloud::CloudError>(std::unexpect, std::move(sent.error())));
  return std::unexpected(std::move(done.error()));
}

Result<void> send_delete_engagement(const cloud::OrgSession& session, std::string_view id,
                                    std::stop_token stop) {
  auto path = cloud::PathBuilder().word("engagements").id(id).build();
  if (!path) return std::unexpected(std::string("no such engagement"));
  auto deleted = cloud::delete_org_path(session, *path, stop);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  // The outer result tells whether the call went through, the inner bool whether there was
  // something to delete.
  if (!*deleted) return std::unexpected(std::string("no such engagement"));
  return {};
}

}  // namespace plovern_lib::remote
