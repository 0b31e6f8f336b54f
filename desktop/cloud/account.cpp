#include "desktop/cloud/account.h"

#include "desktop/cloud/path.h"
#include "desktop/result.h"
#include "desktop/tasks/joins.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::cloud::Role);
PLOVERN_JSON_CODEC(plovern_lib::cloud::User);
PLOVERN_JSON_CODEC(plovern_lib::cloud::Member);
PLOVERN_JSON_CODEC(plovern_lib::cloud::Members);
PLOVERN_JSON_CODEC(plovern_lib::cloud::Org);
PLOVERN_JSON_CODEC(plovern_lib::cloud::Orgs);
PLOVERN_JSON_CODEC(plovern_lib::cloud::Started);
PLOVERN_JSON_CODEC(plovern_lib::account::Signed);
}  // namespace plovern_core::json

namespace plovern_lib::cloud {

using plovern_core::json::Json;

Result<std::vector<Member>> fetch_members(CloudClient& client, std::string_view org,
                                                              std::stop_token stop) {
  auto token = require_token(client);
  if (!token) return std::unexpected(std::move(token.error()));
  auto path = PathBuilder().word("v1").word("orgs").id(org).word("members").build();
  if (!path) return std::unexpected(std::string("You're not a member of that org."));
  auto members = forget_session_if_signed_out(
      client, *token,
      decode_cloud_json<Members>(client.connection(), Method::get, *path, std::nullopt, *token, stop));
  if (!members) return std::unexpected(std::move(members.error()));
  return std::move(members->members);
}

std::expected<std::vector<Org>, CloudError> fetch_orgs(CloudClient& client, std::string_view token,
                                                       std::stop_token stop) {
  auto orgs = decode_cloud_json<Orgs>(client.connection(), Method::get, "/v1/orgs", std::nullopt,
                                      std::string(token), stop);
  if (!orgs) return std::unexpected(std::move(orgs.error()));
  return std::move(orgs->orgs);
}

std::expected<User, CloudError> request_user_json(CloudConnection& conn, Method method, std::string path,
                                                  std::optional<Json> body, std::optional<std::string> token,
                                                  std::stop_token stop) {
  return decode_cloud_json<User>(conn, method, std::move(path), std::move(body), std::move(token), stop);
}

std::expected<User, CloudError> fetch_me_for_standing(CloudClient& client, std::string_view token,
                                                      std::stop_token stop) {
  return request_user_json(client.connection(), Method::get, "/v1/me", std::nullopt, std::string(token),
                           stop);
}

std::expected<Org, CloudError> read_org(CloudConnection& conn, Method method, std::string path,
                                        std::optional<Json> body, std::optional<std::string> token,
                                        std::stop_token stop) {
  return decode_cloud_json<Org>(conn, method, std::move(path), std::move(body), std::move(token), stop);
}

std::expected<Started, CloudError> read_started_session(CloudConnection& conn, Method method,
                                                        std::string path, std::optional<Json> body,
                                                        std::stop_token stop) {
  return decode_cloud_json<Started>(conn, method, std::move(path), std::move(body), std::nullopt, stop);
}

Result<void> set_working_org(CloudClient& client, std::optional<std::string> org) {
  return client.with_session([&](std::optional<Saved>& held) -> Result<void> {
    if (!held) return {};
    auto previous = held->org;
    held->org = std::move(org);
    auto saved = client.store().save(*held);
    if (!saved) held->org = std::move(previous);
    return saved;
  });
}

}  // namespace plovern_lib::cloud

namespace plovern_lib::account {

using cloud::CloudClient;
using plovern_core::json::Json;

Result<Signed> load_account_orgs(CloudClient& client, std::string_view org,
                                                     std::stop_token stop) {
  auto token = cloud::require_token(client);
  if (!token) return std::unexpected(std::move(token.error()));
  // Both in flight at once, both finished before either is used.
  auto [me, orgs] = tasks::wait_all([&] { return cloud::fetch_me_for_standing(client, *token, stop); },
                                    [&] { return cloud::fetch_orgs(client, *token, stop); });
  auto user = cloud::forget_session_if_signed_out(client, *token, std::move(me));
  auto listed = cloud::forget_session_if_signed_out(client, *token, std::move(orgs));
  if (!user) return std::unexpected(std::move(user.error()));
  if (!listed) return std::unexpected(std::move(listed.error()));
  const bool member =
      std::any_of(listed->begin(), listed->end(), [&](const cloud::Org& o) { return o.id == org; });
  if (!member) return std::unexpected(std::string("You're not a member of that org."));
  if (auto saved = cloud::set_working_org(client, std::string(org)); !saved)
    return std::unexpected(std::move(saved.error()));
  return Signed{std::move(*user), std::move(*listed), std::string(org)};
}

void log_account_change(const cloud::CloudConnection& conn, std::string_view event, const Signed* signed_in) {
  Json context = Json::object();
  std::string message;
  if (!signed_in) {
    message = "Signed out";
    context["org"] = nullptr;
  } else if (signed_in->org) {
    message = "Working in " + *signed_in->org;
    context["org"] = *signed_in->org;
  } else {
    message = "Working in no org yet";
    context["org"] = nullptr;
  }
  conn.log(cloud::LogLevel::info, event, message, context);
}

Result<Signed> create_org(CloudClient& client, const std::string& name,
                                              const CreateOrgHooks& hooks, std::stop_token stop) {
  auto token = cloud::require_token(client);
  if (!token) return std::unexpected(std::move(token.error()));
  Json body = Json::object();
  body["name"] = name;
  auto org = cloud::forget_session_if_signed_out(
      client, *token,
      cloud::read_org(client.connection(), cloud::Method::post, "/v1/orgs", body, *token, stop));
  if (!org) return std::unexpected(std::move(org.error()));
  auto signed_in = load_account_orgs(client, org->id, stop);
  if (!signed_in) return std::unexpected(std::move(signed_in.error()));
  log_account_change(client.connection(), "org-created", &*signed_in);
  if (hooks.notify_everything) hooks.notify_everything();
  if (hooks.save_time_zone) hooks.save_time_zone();
  return signed_in;
}

}  // namespace plovern_lib::account
