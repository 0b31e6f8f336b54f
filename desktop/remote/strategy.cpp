/*
 * Sends the requests for published strategies, their drafts and their version histories, for the
 * org under /strategy and for the signed-in member under /me/strategy. Requests that answer a
 * record go through one template, which decodes the answer and drops a session the server no
 * longer accepts; the public functions around it pick the record type and the path. Deletes go
 * through cloud::delete_org_path instead, as they answer a bool. Reading another member's strategy
 * does its own error handling, because it must tell a 404 apart before the error is reduced to
 * text.
 */
#include "desktop/remote/strategy.h"

#include <fmt/format.h>

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote {

using plovern_core::json::Json;

namespace {
// A sign-out has to be noticed while the error is still a CloudError; the helper then hands back a
// Result, whose error is text. Code that calls request_org_json directly must call the helper
// itself, as fetch_member_strategy does.
template <class T>
Result<T> request(const cloud::OrgSession& session, cloud::Method method, std::string_view area_path,
                  std::optional<Json> body, std::stop_token stop) {
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::request_org_json<T>(session, method, area_path, std::move(body), stop));
}
// The area is joined by plain formatting, so it must be a fixed path with its leading slash. The
// start of the page is passed on unparsed: "/strategy" with from "2" and limit 10 asks for
// /strategy/versions?from=2&limit=10.
template <class H>
Result<H> versions_page(const cloud::OrgSession& session, std::string_view area,
                        const std::optional<std::string>& from, std::uint32_t limit, std::stop_token stop) {
  const auto path = cloud::build_query_string(
      fmt::format("{}/versions", area), {{"from", from}, {"limit", std::to_string(limit)}});
  return request<H>(session, cloud::Method::get, path, std::nullopt, stop);
}

Result<bool> delete_version(const cloud::OrgSession& session, std::string_view area, std::string_view id,
                            std::stop_token stop) {
  auto path = cloud::PathBuilder().word(area).word("versions").id(id).build();
  // An id the builder refuses gives the same false as a version the server does not have, so
  // callers can't tell the two apart.
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

}  // namespace

// The body is taken by value and moved down to the request, so a caller that is done with it can
// move it in without a copy.
Result<OrgStrategy> request_org_strategy(const cloud::OrgSession& session, cloud::Method method,
                                         std::string_view area_path, std::optional<Json> body,
                                         std::stop_token stop) {
  return request<OrgStrategy>(session, method, area_path, std::move(body), stop);
}

Result<OwnStrategy> request_own_strategy(const cloud::OrgSession& session, cloud::Method method,
                                         std::string_view area_path, std::optional<Json> body,
                                         std::stop_token stop) {
  return request<OwnStrategy>(session, method, area_path, std::move(body), stop);
}

// The decoded type is itself an optional, so a JSON null is a success that holds nothing. Callers
// have three outcomes to tell apart: an error, no draft, and a draft. Testing the Result alone
// does not show that a draft exists.
Result<std::optional<OrgDraft>> decode_org_strategy_draft(const cloud::OrgSession& session,
                                                          cloud::Method method, std::string_view area_path,
                                                          std::optional<Json> body, std::stop_token stop) {
  return request<std::optional<OrgDraft>>(session, method, area_path, std::move(body), stop);
}

// Sends the request as well as decoding its answer. Method and path go out as given, so the path
// must be one of the member's own side to match OwnDraft.
Result<std::optional<OwnDraft>> decode_own_strategy_draft(const cloud::OrgSession& session,
                                                          cloud::Method method, std::string_view area_path,
                                                          std::optional<Json> body, std::stop_token stop) {
  return request<std::optional<OwnDraft>>(session, method, area_path, std::move(body), stop);
}

Result<OrgStrategy> fetch_org_strategy(const cloud::OrgSession& session, std::stop_token stop) {
  return request_org_strategy(session, cloud::Method::get, "/strategy", std::nullopt, stop);
}

Result<OwnStrategy> fetch_own_strategy(const cloud::OrgSession& session, std::stop_token stop) {
  return request_own_strategy(session, cloud::Method::get, "/me/strategy", std::nullopt, stop);
}

Result<OrgHistory> fetch_org_strategy_versions(const cloud::OrgSession& session,
                                               const std::optional<std::string>& from, std::uint32_t limit,
                                               std::stop_token stop) {
  return versions_page<OrgHistory>(session, "/strategy", from, limit, stop);
}

Result<OwnHistory> fetch_own_strategy_versions(const cloud::OrgSession& session,
                                               const std::optional<std::string>& from, std::uint32_t limit,
                                               std::stop_token stop) {
  return versions_page<OwnHistory>(session, "/me/strategy", from, limit, stop);
}

Result<bool> delete_org_strategy_draft(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::delete_org_path(session, "/strategy/draft", stop);
}

Result<bool> delete_own_strategy_draft(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::delete_org_path(session, "/me/strategy/draft", stop);
}

Result<bool> delete_org_strategy_version(const cloud::OrgSession& session, std::string_view id,
                                         std::stop_token stop) {
  return delete_version(session, "strategy", id, stop);
}

Result<bool> delete_own_strategy_version(const cloud::OrgSession& session, std::string_view id,
                                         std::stop_token stop) {
  return delete_version(session, "me/strategy", id, stop);
}

Result<OwnStrategy> fetch_member_strategy(const cloud::OrgSession& session, std::string_view member_id,
                                          std::stop_token stop) {
  // Shared by both ways of failing below, so an id that can't be sent reads the same as one the
  // server does not know.
  static constexpr std::string_view no_member = "No member of this org has that id.";
  auto path = cloud::PathBuilder().word("members").id(member_id).word("strategy").build();
  if (!path) return std::unexpected(std::string(no_member));
  // Called without the request template, whose Result no longer carries the error kind tested
  // next.
  auto read = cloud::request_org_json<OwnStrategy>(session, cloud::Method::get, *path, std::nullopt, stop);
  if (!read && read.error().kind == cloud::CloudErrorKind::not_found)
    return std::unexpected(std::string(no_member));
  // Any other outcome, a success included, takes the usual route, so a 401 here still ends the
  // session.
  return cloud::forget_session_if_signed_out(*session.client, session.token, std::move(read));
}

}  // namespace plovern_lib::remote
