/*
 * Turns operations on a pull request's annotations and their replies into requests to the
 * signed-in organisation's cloud. The public functions build a path and, where one is needed, a
 * JSON body, then hand them to call_at, remove_at or the local put_annotation and send_reply.
 * Operations that change something name Topic::annotations, so that listeners can read again; the
 * fetch names no topic.
 */
#include "desktop/state/annotations.h"

#include "desktop/state/work_items.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace annotations = remote::annotations;
namespace json = plovern_core::json;
using cloud::Method;
using json::Json;

namespace {

constexpr Missing no_annotation{"no such annotation"};

// Builds the one-key objects the requests below send: one("resolved", true) gives
// {"resolved":true}.
Json one(std::string_view key, Json value) {
  Json body = Json::object();
  body[std::string(key)] = std::move(value);
  return body;
}

// A PUT on an annotation: none (a 404) is "no such annotation".
Result<Annotation> put_annotation(AppState& state, const std::optional<std::string>& path, Json body,
                                  std::stop_token stop) {
  // The session is checked before the path, so a signed-out caller hears about the session even
  // when the id gave no usable path.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!path) return std::unexpected(std::string(no_annotation.missing));
  auto changed = annotations::request_annotation(*session, *path, std::move(body), stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  // Two layers are unwrapped: the outer one fails when the request failed, the inner one is empty
  // on a 404. Both must hold before the double dereference below.
  if (!*changed) return std::unexpected(std::string(no_annotation.missing));
  // Reached only after the cloud answered with the changed annotation, so a failed change
  // announces nothing.
  state.notify_changed({Topic::annotations});
  return std::move(**changed);
}

// Shared by creating and changing a reply, which differ only in path, method and the wording for a
// missing target. The text is copied into a string for the JSON value, so "ok" is sent as
// {"body":"ok"}.
Result<Reply> send_reply(AppState& state, const std::optional<std::string>& path, Missing wording, Method method,
                         std::string_view text, std::stop_token stop) {
  return call_at(state, path, wording, {Topic::annotations},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return annotations::request_annotation_reply(session, method, at, one("body", std::string(text)),
                                                                stop);
                 });
}

}  // namespace

Result<Annotations> fetch_pull_annotations(AppState& state, std::string_view repository_id, std::uint32_t number,
                                           std::stop_token stop) {
  return call_at(state, annotations::pull_annotations_path(repository_id, number), {"no such repository"}, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return cloud::request_org_json<Annotations>(session, Method::get, at, std::nullopt, stop);
                 });
}

Result<Annotation> create_annotation(AppState& state, std::string_view repository_id, std::uint32_t number,
                                     const annotations::NewAnnotation& annotation, std::stop_token stop) {
  return call_at(state, annotations::pull_annotations_path(repository_id, number), {"no such repository", false},
                 {Topic::annotations}, [&](const cloud::OrgSession& session, std::string_view at) {
                   return annotations::request_new_annotation(session, Method::post, at, json::to_json(annotation),
                                                              stop);
                 });
}

Result<Annotation> change_annotation_body(AppState& state, std::string_view annotation_id,
                                          const std::optional<std::string>& body, std::stop_token stop) {
  // The key is sent in both cases: no body becomes {"body":null}, while an empty string stays
  // {"body":""}, a different request.
  return put_annotation(state, annotations::annotation_path(annotation_id),
                        one("body", body ? Json(*body) : Json(nullptr)), stop);
}

Result<Annotation> set_annotation_resolved(AppState& state, std::string_view annotation_id, bool resolved,
                                           std::stop_token stop) {
  return put_annotation(state, annotations::annotation_resolved_path(annotation_id), one("resolved", resolved),
                        stop);
}

Result<bool> delete_annotation(AppState& state, std::string_view annotation_id, std::stop_token stop) {
  return remove_at(state, annotations::annotation_path(annotation_id), {Topic::annotations}, stop);
}

Result<Reply> create_annotation_reply(AppState& state, std::string_view annotation_id, std::string_view body,
                                      std::stop_token stop) {
  // A new reply is posted under its annotation, so what can be missing here is the annotation, not
  // a reply; hence the shared wording.
  return send_reply(state, annotations::annotation_replies_path(annotation_id), {no_annotation.missing, false},
                    Method::post, body, stop);
}

Result<Reply> change_annotation_reply(AppState& state, std::string_view reply_id, std::string_view body,
                                      std::stop_token stop) {
  return send_reply(state, annotations::annotation_reply_path(reply_id), {"no such reply"}, Method::put, body, stop);
}

Result<bool> delete_annotation_reply(AppState& state, std::string_view reply_id, std::stop_token stop) {
  return remove_at(state, annotations::annotation_reply_path(reply_id), {Topic::annotations}, stop);
}

}  // namespace plovern_lib::state
