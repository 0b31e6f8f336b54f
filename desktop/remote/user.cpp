/*
 * Makes the account's calls to the cloud: its profile, password, picture and sessions, and the
 * invitations and members of an org the caller names. Apart from signing out, each call goes
 * through with_token, which obtains the token, checks the path, runs the sender it was given and
 * passes the outcome on so that a 401 forgets the session. The senders differ in what they send
 * and in whether an answer is decoded. Paths holding an id come from PathBuilder and may be none;
 * the fixed ones are plain strings.
 */
#include "desktop/remote/user.h"

#include "desktop/cloud/bytes.h"
#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::user {

namespace json = plovern_core::json;
using cloud::Method;
using cloud::PathBuilder;
using json::Json;

namespace {

// The token and the request's outcome passed on, a 401 forgetting the
// session; `path` none (an unusable id) answers `missing` and sends nothing.
template <class T, class Send>
Result<T> with_token(cloud::CloudClient& client, const std::optional<std::string>& path,
                     std::string_view missing, Send send) {
  // The token is checked before the path, so a signed-out caller hears of that first, even with an
  // unusable id.
  auto token = cloud::require_token(client);
  if (!token) return std::unexpected(std::move(token.error()));
  // Calls with a fixed path pass an empty `missing`, since their path is never none and this line
  // is not reached.
  if (!path) return std::unexpected(std::string(missing));
  return cloud::forget_session_if_signed_out(client, *token, send(client.connection(), *path, *token));
}

// Builds a sender for with_token that decodes the answer as T. T appears in no parameter, so
// callers must name it.
template <class T>
auto read_json(Method method, std::optional<Json> body, std::stop_token stop) {
  // Captured by copy, because the sender runs after read_json has returned and its parameters are
  // gone.
  return [=](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
    return cloud::decode_cloud_json<T>(conn, method, path, body, token, stop);
  };
}
// The counterpart of read_json for calls whose success carries no value; a `body` of nullopt sends
// none.
auto send_plain(Method method, std::optional<Json> body, std::stop_token stop) {
  return [=](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
    return cloud::send_without_answer(conn, method, path, body, token, stop);
  };
}

// Listing and inviting share this path and differ only in the method.
std::optional<std::string> invitations_path(const std::string& org) {
  return PathBuilder().word("v1").word("orgs").id(org).word("invitations").build();
}
// Shared by removing a member and changing a role. None when either id cannot stand in a path.
std::optional<std::string> member_path(const std::string& org, const std::string& user) {
  return PathBuilder().word("v1").word("orgs").id(org).word("members").id(user).build();
}

}  // namespace

Result<cloud::User> send_account_change(cloud::CloudClient& client, Json change, std::stop_token stop) {
  return with_token<cloud::User>(
      client, "/v1/me", "",
      [&](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
        // `change` can be moved out because with_token runs the sender at most once, and before it
        // returns, which also makes the capture by reference valid.
        return cloud::request_user_json(conn, Method::put, path, std::move(change), token, stop);
      });
}

Result<void> send_password_change(cloud::CloudClient& client, const std::string& current,
                                  const std::string& password, std::stop_token stop) {
  // A refusal comes back as the server worded it: cutting a short password
  // out of it would garble the sentence, and no request body is logged.
  Json body = {{"current", current}, {"password", password}};
  return with_token<void>(client, "/v1/me/password", "", send_plain(Method::put, std::move(body), stop));
}

Result<cloud::User> send_picture(cloud::CloudClient& client, std::string jpeg, std::stop_token stop) {
  return with_token<cloud::User>(
      client, "/v1/me/picture", "",
      [&](cloud::CloudConnection& conn, const std::string& path, const std::string& token) {
        // The picture goes as raw bytes under its own content type, not as JSON. As above, the
        // single run of the sender allows the move.
        return cloud::upload_cloud_json<cloud::User>(conn, Method::put, path, token, "image/jpeg",
                                                     std::move(jpeg), {}, stop);
      });
}

// Does not go through with_token: the outcome is dropped, so a 401 does not forget the session
// here and the caller cannot tell a failed request from a successful one.
void send_sign_out(cloud::CloudClient& client, std::stop_token stop) {
  auto token = cloud::require_token(client);
  if (!token) return;
  (void)cloud::send_without_answer(client.connection(), Method::delete_, "/v1/sessions/current", std::nullopt,
                                   *token, stop);
}

Result<std::vector<plovern_lib::account::Session>> fetch_sessions(cloud::CloudClient& client,
                                                                  std::stop_token stop) {
  using Sessions = plovern_lib::account::Sessions;
  // The server wraps the list in an object, so Sessions is decoded first and its list taken out
  // below. The empty braces stand for no body.
  auto listed = with_token<Sessions>(client, "/v1/sessions", "", read_json<Sessions>(Method::get, {}, stop));
  // The error is wrapped anew because the decoded type and the returned type differ.
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->sessions);
}

Result<void> send_end_session(cloud::CloudClient& client, const std::string& id, std::stop_token stop) {
  // The sentence here covers only an id the path cannot take; for a well-formed id that is
  // unknown, the server's own refusal is passed on.
  return with_token<void>(client, PathBuilder().word("v1").word("sessions").id(id).build(),
                          "there is no such session", send_plain(Method::delete_, std::nullopt, stop));
}

Result<std::vector<Invitation>> fetch_invitations(cloud::CloudClient& client, const std::string& org,
                                                  std::stop_token stop) {
  // Unwrapped like the sessions: the object is decoded, then only its list is returned.
  auto listed = with_token<Invitations>(client, invitations_path(org), "there is no such org",
                                        read_json<Invitations>(Method::get, {}, stop));
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->invitations);
}

Result<Made> send_invite(cloud::CloudClient& client, const std::string& org, const std::string& email,
                         cloud::Role role, std::stop_token stop) {
  // The role is written by its JSON codec, so it has the same spelling as the roles read back from
  // the server.
  Json body = {{"email", email}, {"role", json::to_json(role)}};
  return with_token<Made>(client, invitations_path(org), "there is no such org",
                          read_json<Made>(Method::post, std::move(body), stop));
}

Result<void> send_revoke_invitation(cloud::CloudClient& client, const std::string& org, const std::string& id,
                                    std::stop_token stop) {
  // An unusable org id gets the same sentence as an unusable invitation id, since both go into one
  // path.
  return with_token<void>(client,
                          PathBuilder().word("v1").word("orgs").id(org).word("invitations").id(id).build(),
                          "there is no such invitation", send_plain(Method::delete_, std::nullopt, stop));
}

Result<void> send_remove_member(cloud::CloudClient& client, const std::string& org, const std::string& user,
                                std::stop_token stop) {
  return with_token<void>(client, member_path(org, user), "there is no such member",
                          send_plain(Method::delete_, std::nullopt, stop));
}

Result<void> send_member_role(cloud::CloudClient& client, const std::string& org, const std::string& user,
                              cloud::Role role, std::stop_token stop) {
  // The nested braces make an object with the single key role. The path is the one used for
  // removal, so only the method and this body set the two calls apart.
  return with_token<void>(client, member_path(org, user), "there is no such member",
                          send_plain(Method::put, Json{{"role", json::to_json(role)}}, stop));
}

}  // namespace plovern_lib::remote::user
