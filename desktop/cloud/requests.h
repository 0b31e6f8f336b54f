#pragma once

// The helpers every area's cloud call is made of: the organisation's path
// "/v1/orgs/{org}" + the area's path (ids already encoded, query included),
// the JSON request, and what a 401, 404, 409 or 204 means for each helper.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "desktop/cloud/client.h"
#include "desktop/cloud/path.h"
#include "desktop/result.h"

namespace plovern_lib::cloud {

// The server's text of a 409 for post_org_json_or_conflict.
struct Conflict {
  std::string text;
  bool operator==(const Conflict&) const = default;
};

namespace detail {
// An org id that cannot be a path segment: nothing is sent.
inline CloudError unusable_org() {
  return CloudError::not_found("there is no such org");
}
}  // namespace detail

// `secrets`: what the body carries that no failure may show (CloudRequest).
template <class T>
std::expected<T, CloudError> request_org_json(const OrgSession& session, Method method,
                                              std::string_view area_path,
                                              std::optional<plovern_core::json::Json> body = std::nullopt,
                                              std::stop_token stop = {}, Secrets secrets = {},
                                              Sharing sharing = Sharing::join) {
  auto path = org_path(session.org, area_path);
  if (!path) return std::unexpected(detail::unusable_org());
  return decode_cloud_json<T>(session.client->connection(), method, std::move(*path), std::move(body),
                              session.token, stop, std::move(secrets), sharing);
}

template <class T>
Result<T> get_org_json(const OrgSession& session, std::string_view area_path, std::stop_token stop = {},
                       Sharing sharing = Sharing::join) {
  return forget_session_if_signed_out(
      *session.client, session.token,
      request_org_json<T>(session, Method::get, area_path, std::nullopt, stop, {}, sharing));
}

template <class T>
Result<T> post_org_json(const OrgSession& session, std::string_view area_path, plovern_core::json::Json body,
                        std::stop_token stop = {}, Secrets secrets = {}) {
  return forget_session_if_signed_out(
      *session.client, session.token,
      request_org_json<T>(session, Method::post, area_path, std::move(body), stop, std::move(secrets)));
}

template <class T>
Result<T> put_org_json(const OrgSession& session, std::string_view area_path, plovern_core::json::Json body,
                       std::stop_token stop = {}, Secrets secrets = {}) {
  return forget_session_if_signed_out(
      *session.client, session.token,
      request_org_json<T>(session, Method::put, area_path, std::move(body), stop, std::move(secrets)));
}

namespace detail {
template <class T>
Result<std::optional<T>> none_on_not_found(const OrgSession& session,
                                                               std::expected<T, CloudError> outcome) {
  // The value moves straight from the outcome, never through another
  // expected: that copy is one GCC cannot follow in a release build.
  if (outcome) return std::optional<T>(std::move(*outcome));
  if (outcome.error().kind == CloudErrorKind::not_found) return std::optional<T>{};
  auto failed = forget_session_if_signed_out(*session.client, session.token,
                                             std::expected<void, CloudError>(std::unexpect, std::move(outcome.error())));
  return std::unexpected(std::move(failed.error()));
}
}  // namespace detail

template <class T>
Result<std::optional<T>> get_org_json_or_none(const OrgSession& session,
                                                                  std::string_view area_path,
                                                                  std::stop_token stop = {}) {
  return detail::none_on_not_found(session,
                                   request_org_json<T>(session, Method::get, area_path, std::nullopt, stop));
}

template <class T>
Result<std::optional<T>> put_org_json_or_none(const OrgSession& session,
                                                                  std::string_view area_path,
                                                                  plovern_core::json::Json body,
                                                                  std::stop_token stop = {}) {
  return detail::none_on_not_found(
      session, request_org_json<T>(session, Method::put, area_path, std::move(body), stop));
}

template <class T>
Result<std::optional<T>> post_org_json_or_none(const OrgSession& session,
                                                                   std::string_view area_path,
                                                                   plovern_core::json::Json body,
                                                                   std::stop_token stop = {}) {
  return detail::none_on_not_found(
      session, request_org_json<T>(session, Method::post, area_path, std::move(body), stop));
}

// The record, or the server's text of a 409 (the session is not touched).
template <class T>
Result<std::variant<T, Conflict>> post_org_json_or_conflict(const OrgSession& session,
                                                                                std::string_view area_path,
                                                                                plovern_core::json::Json body,
                                                                                std::stop_token stop = {}) {
  auto outcome = request_org_json<T>(session, Method::post, area_path, std::move(body), stop);
  if (!outcome && outcome.error().kind == CloudErrorKind::conflict)
    return std::variant<T, Conflict>(Conflict{std::move(outcome.error().text)});
  auto value = forget_session_if_signed_out(*session.client, session.token, std::move(outcome));
  if (!value) return std::unexpected(std::move(value.error()));
  return std::variant<T, Conflict>(std::move(*value));
}

// The record, or none for a 204.
template <class T>
Result<std::optional<T>> post_org_json_or_no_content(const OrgSession& session,
                                                                         std::string_view area_path,
                                                                         plovern_core::json::Json body,
                                                                         std::stop_token stop = {}) {
  auto path = org_path(session.org, area_path);
  if (!path) return std::unexpected(detail::unusable_org().text);
  return forget_session_if_signed_out(
      *session.client, session.token,
      decode_cloud_json_or_empty<T>(session.client->connection(), Method::post, std::move(*path),
                                    std::move(body), session.token, stop));
}

// Nothing, or the error's sentence (a 401 forgets the session).
Result<void> send_org_request(const OrgSession& session, Method method,
                                                  std::string_view area_path,
                                                  std::optional<plovern_core::json::Json> body = std::nullopt,
                                                  std::stop_token stop = {});

// true when deleted, false for a 404 with a readable refusal.
Result<bool> delete_org_path(const OrgSession& session, std::string_view area_path,
                                                 std::stop_token stop = {});

// POST /runs/{id}/finish with {}: the run as the server now has it, or the
// server's text of a 409. The run record is the monitor's.
template <class Run>
Result<std::variant<Run, Conflict>> finish_run(const OrgSession& session,
                                                                   std::string_view run_id,
                                                                   std::stop_token stop = {}) {
  auto path = PathBuilder().word("runs").id(run_id).word("finish").build();
  if (!path) return std::unexpected(std::string("there is no such run"));
  return post_org_json_or_conflict<Run>(session, *path, plovern_core::json::Json::object(), stop);
}

}  // namespace plovern_lib::cloud
