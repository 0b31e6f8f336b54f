/*
 * Wraps what the caller hands over in the JSON body an endpoint expects and posts it for the
 * session's org. The sending calls return the server's answer as plain Json, leaving its reading
 * to the caller; fetch_responses alone reads into a typed record.
 */
#include "desktop/remote/engaged.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::engaged {

namespace json = plovern_core::json;
using json::Json;

Result<Json> send_comment_urns(const cloud::OrgSession& session, const std::vector<std::string>& urns,
                               std::stop_token stop) {
  Json body = Json::object();
  body["commentUrns"] = urns;
  return cloud::post_org_json<Json>(session, "/engaged/comments", std::move(body), stop);
}

// The LinkedIn id goes in the body, not the path, so the path builder has no say in which ids are
// accepted.
Result<Json> send_engaged(const cloud::OrgSession& session, plovern_core::activities::Kind kind,
                          std::string_view linkedin_id, Json made, std::stop_token stop) {
  Json body = Json::object();
  body["kind"] = json::to_json(kind);
  body["linkedinId"] = std::string(linkedin_id);
  body["made"] = std::move(made);
  return cloud::post_org_json<Json>(session, "/engaged", std::move(body), stop);
}

Result<Json> send_shown_replies(const cloud::OrgSession& session, Json replies, std::stop_token stop) {
  Json body = Json::object();
  body["replies"] = std::move(replies);
  return cloud::post_org_json<Json>(session, "/responses/shown", std::move(body), stop);
}

// Unlike its neighbours it adds no wrapper: the caller builds the complete body.
Result<Json> send_response(const cloud::OrgSession& session, Json body, std::stop_token stop) {
  return cloud::post_org_json<Json>(session, "/responses", std::move(body), stop);
}

Result<models::responses::Responses> fetch_responses(const cloud::OrgSession& session,
                                                     std::string_view activity_id, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("activities").id(activity_id).word("responses").build();
  // A refused id is an error here, not an empty result, and nothing is sent: ".." gives "no
  // activity with id ..".
  if (!path) return std::unexpected("no activity with id " + std::string(activity_id));
  return cloud::get_org_json<models::responses::Responses>(session, *path, stop);
}

}  // namespace plovern_lib::remote::engaged
