/*
 * Turns a password, an invitation code or a token already held into a session with a working org.
 * Signing in and creating an account differ only in the request they send; both then go through
 * keep_started and keep_started_session. The order there matters: save to the store, hold in the
 * client, then read the orgs. Accepting an invitation starts no session and works with the current
 * one.
 */
#include "desktop/account/sign_in.h"

#include "desktop/account/standing.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::account::OrgNamed);
PLOVERN_JSON_CODEC(plovern_lib::account::Invited);
}  // namespace plovern_core::json

namespace plovern_lib::account {

using cloud::CloudClient;
using cloud::Method;
using plovern_core::json::Json;

namespace {

// Shared end of both ways to start a session. On failure it returns before touching the client's
// store, and passes on only the sentence, not the kind of error.
Result<Signed> keep_started(CloudClient& client, std::expected<cloud::Started, cloud::CloudError> started,
                            std::stop_token stop) {
  // A failed sign-in changes no session and forgets none.
  if (!started) return std::unexpected(std::move(started.error().text));
  return keep_started_session(client, std::move(*started), stop);
}

}  // namespace

Result<Signed> start_session(CloudClient& client, const std::string& email, const std::string& password,
                             std::stop_token stop) {
  Json body = {{"email", email}, {"password", password}, {"device", client.device()}};
  return keep_started(
      client, cloud::read_started_session(client.connection(), Method::post, "/v1/sessions", body, stop),
      stop);
}

Result<Signed> create_invited_account(CloudClient& client, const std::string& code,
                                      const std::string& password, std::stop_token stop) {
  Json body = {{"code", code}, {"password", password}, {"device", client.device()}};
  return keep_started(
      client, cloud::read_started_session(client.connection(), Method::post, "/v1/accounts", body, stop),
      stop);
}

Result<Signed> keep_started_session(CloudClient& client, cloud::Started started, std::stop_token stop) {
  // The org the server named goes into the saved session, so choose_working_org can find it there
  // later.
  cloud::Saved saved{.token = started.token, .org = started.orgId};
  // The file first: nothing is held that would not survive a restart.
  if (auto written = client.store().save(saved); !written) return std::unexpected(std::move(written.error()));
  client.start_session(saved);
  // The session is already saved and held here, so an error from this point on does not mean that
  // nothing was kept. This function undoes neither step; forgetting is left to the call below.
  auto orgs =
      cloud::forget_session_if_signed_out(client, saved.token, cloud::fetch_orgs(client, saved.token, stop));
  if (!orgs) return std::unexpected(std::move(orgs.error()));
  // Reads the working org from the client's session, so it has to follow start_session. If the
  // server started the session in "o2" and the list holds "o1" and "o2", "o2" stays.
  return choose_working_org(client, std::move(started.user), std::move(*orgs));
}

Result<Invited> look_up_invitation_code(CloudClient& client, const std::string& code, std::stop_token stop) {
  // The nullopt stands where a token would go, so this works before anyone has signed in.
  auto invited = cloud::decode_cloud_json<Invited>(
      client.connection(), Method::post, "/v1/invitations/lookup", Json{{"code", code}}, std::nullopt, stop);
  if (!invited) return std::unexpected(std::move(invited.error().text));
  return std::move(*invited);
}

Result<Signed> accept_invitation_code(CloudClient& client, const std::string& code, std::stop_token stop) {
  // Without a token nothing is sent. The same token then serves the request and the handling of
  // its failure.
  auto token = cloud::require_token(client);
  if (!token) return std::unexpected(std::move(token.error()));
  auto joined = cloud::forget_session_if_signed_out(
      client, *token,
      cloud::read_org(client.connection(), Method::post, "/v1/invitations/accept", Json{{"code", code}},
                      *token, stop));
  if (!joined) return std::unexpected(std::move(joined.error()));
  return load_account_orgs(client, joined->id, stop);
}

}  // namespace plovern_lib::account
