/*
 * Reads and changes the settings of the member and of the org, along with the org's secrets and
 * its Publora connections, each through a single request. Most functions pass the decoded record
 * straight on; the others unwrap a one-key answer or reduce it to success or failure. Changes are
 * sent as partial objects.
 */
#include "desktop/remote/settings.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::MemberSettings);
PLOVERN_JSON_CODEC(plovern_lib::remote::OrgSettings);
PLOVERN_JSON_CODEC(plovern_lib::remote::Hint);
PLOVERN_JSON_CODEC(plovern_lib::remote::Token);
PLOVERN_JSON_CODEC(plovern_lib::remote::Connections);

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::Hints);
}  // namespace plovern_core::json

namespace plovern_lib::remote {

using plovern_core::json::Json;

Result<MemberSettings> fetch_member_settings(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::get_org_json<MemberSettings>(session, "/me/settings", stop);
}

// A GET already under way may carry values from before a recent save, and an edit based on those
// could write them back.
Result<MemberSettings> fetch_member_settings_afresh(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::get_org_json<MemberSettings>(session, "/me/settings", stop, cloud::Sharing::fresh);
}

// The answer is the whole record, so a caller can replace its copy without fetching again.
Result<MemberSettings> save_member_settings(const cloud::OrgSession& session, Json change,
                                            std::stop_token stop) {
  return cloud::put_org_json<MemberSettings>(session, "/me/settings", std::move(change), stop);
}

Result<OrgSettings> fetch_org_settings(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::get_org_json<OrgSettings>(session, "/settings", stop);
}

Result<OrgSettings> put_org_settings(const cloud::OrgSession& session, Json change, std::stop_token stop) {
  return cloud::put_org_json<OrgSettings>(session, "/settings", std::move(change), stop);
}

Result<std::optional<std::string>> fetch_apify_token(const cloud::OrgSession& session, std::stop_token stop) {
  auto token = cloud::get_org_json_or_none<Token>(session, "/secrets/apify-token", stop);
  if (!token) return std::unexpected(std::move(token.error()));
  // The outer optional is empty when the server has no such secret. The token inside is an
  // optional too, null for none saved, so the last line passes on either null or the text, and
  // callers see one kind of none.
  if (!*token) return std::optional<std::string>{};
  return std::move((*token)->token);
}

Result<void> send_org_secret(const cloud::OrgSession& session, std::string_view name, const std::string& text,
                             std::stop_token stop) {
  auto path = cloud::PathBuilder().word("secrets").id(name).build();
  if (!path) return std::unexpected(std::string("there is no such secret"));
  // An empty text means removal, so this call can never store an empty secret.
  if (text.empty()) {
    auto removed = cloud::delete_org_path(session, *path, stop);
    // Only a failure is passed on. Whether anything was there to remove is dropped, so removing a
    // secret twice succeeds both times.
    if (!removed) return std::unexpected(std::move(removed.error()));
    return {};
  }
  auto hint =
      cloud::put_org_json<Hint>(session, *path, plovern_core::json::Json{{"value", text}}, stop, {text});
  // The hint itself is not used, but an answer that cannot be read as one still fails the call.
  if (!hint) return std::unexpected(std::move(hint.error()));
  return {};
}

Result<std::vector<plovern_core::publora::Connection>> fetch_publora_connections(
    const cloud::OrgSession& session, std::stop_token stop) {
  auto answer = cloud::get_org_json<Connections>(session, "/publora/connections", stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(answer->connections);
}

// Sends the one key and leaves the answer unread, so unlike save_member_settings it cannot fail on
// the shape of the returned record.
Result<void> send_time_zone(const cloud::OrgSession& session, const std::string& zone, std::stop_token stop) {
  return cloud::send_org_request(session, cloud::Method::put, "/me/settings",
                                 plovern_core::json::Json{{"timeZone", zone}}, stop);
}

}  // namespace plovern_lib::remote
