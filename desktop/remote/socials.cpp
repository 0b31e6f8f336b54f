/*
 * Refuses texts that look wrong as a Publora key without asking the server, and reads or changes
 * an organisation's Publora accounts through the cloud request helpers. Errors from those helpers
 * come back to the caller as they are. No state is kept between calls.
 */
#include "desktop/remote/socials.h"

#include "desktop/cloud/requests.h"
#include "desktop/cloud/path.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::socials::AccountFilter);
PLOVERN_JSON_CODEC(plovern_lib::models::socials::AccountList);
}  // namespace plovern_core::json

namespace plovern_lib::remote::socials {

namespace unicode = plovern_core::unicode;

std::optional<std::string> check_publora_key_text(std::string_view text) {
  bool looks_wrong = text.find("://") != text.npos;
  for (std::size_t at = 0; !looks_wrong && at < text.size();) {
    // Goes by code point, not by byte, so white space beyond ASCII, such as U+3000, is caught too.
    // Ill-formed bytes are stepped over by their size and do not refuse the text.
    auto c = unicode::decode_at(text, at);
    looks_wrong = !c.ill_formed && unicode::is_white_space(c.code_point);
    at += c.size;
  }
  if (!looks_wrong) return std::nullopt;
  return "that does not look like a Publora API key: copy it from " +
         std::string(models::publora_web_host) + ", under Settings, then API";
}

Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    const cloud::OrgSession& session, const models::socials::AccountFilter& filter, std::stop_token stop) {
  std::optional<std::string> platform;
  // A platform's JSON form is a string; get takes its bare text, without quotes, for the query.
  if (filter.platform) platform = plovern_core::json::to_json(*filter.platform).get<std::string>();
  const auto path =
      cloud::build_query_string("/publora/accounts", {{"platform", platform}, {"key", filter.key}});
  auto got = cloud::get_org_json<models::socials::AccountList>(session, path, stop);
  if (!got) return std::unexpected(std::move(got.error()));
  return std::move(got->accounts);
}

Result<models::socials::PubloraAccount> put_publora_account_owner(
    const cloud::OrgSession& session, std::string_view id,
    const std::optional<plovern_core::channels::Owner>& owner, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("publora").word("accounts").id(id).word("owner").build();
  if (!path) return std::unexpected(std::string("there is no such account"));
  plovern_core::json::Json body = plovern_core::json::Json::object();
  // The key is set even when there is no owner, so the body always says what the owner becomes.
  body["owner"] = plovern_core::json::to_json(owner);
  return cloud::put_org_json<models::socials::PubloraAccount>(session, *path, std::move(body), stop);
}

}  // namespace plovern_lib::remote::socials
