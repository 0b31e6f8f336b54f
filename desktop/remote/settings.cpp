#include "desktop/remote/settings.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::MemberSettings);
PLOVERN_JSON_CODEC(plovern_lib::remote::OrgSettings);
PLOVERN_JSON_CODEC(plovern_lib::remote::Hint);
PLOVERN_JSON_CODEC(plovern_lib::remote::Token);

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::remote::Hints);
}  // namespace plovern_core::json

namespace plovern_lib::remote {

using plovern_core::json::Json;

Result<MemberSettings> fetch_member_settings(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::get_org_json<MemberSettings>(session, "/me/settings", stop);
}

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
  if (!*token) return std::optional<std::string>{};
  return std::optional<std::string>(std::move((*token)->token));
}

}  // namespace plovern_lib::remote
