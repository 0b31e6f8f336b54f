#pragma once

// The organisation's Publora accounts, and the check that a text given as a
// Publora API key looks like one before it is stored or sent.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "channels/platform.h"
#include "desktop/cloud/client.h"
#include "desktop/models/socials.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {

namespace models::socials {

// Which accounts to list; neither member lists them all.
struct AccountFilter {
  std::optional<plovern_core::channels::Platform> platform = std::nullopt;
  std::optional<std::string> key = std::nullopt;  // a key's id
  bool operator==(const AccountFilter&) const = default;
};

struct AccountList {
  std::vector<PubloraAccount> accounts;
};

}  // namespace models::socials

namespace remote::socials {

// None when the text may be a key (the empty text too: callers take "" as
// removing the key), else the refusal. Never echoes the text.
std::optional<std::string> check_publora_key_text(std::string_view text);

// GET /publora/accounts?platform=…&key=…, in the server's order.
Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    const cloud::OrgSession& session, const models::socials::AccountFilter& filter,
    std::stop_token stop = {});

// PUT /publora/accounts/{id}/owner {"owner": …}: the account as the server
// has it now. An id that cannot be a path segment is not found, unsent.
Result<models::socials::PubloraAccount> put_publora_account_owner(
    const cloud::OrgSession& session, std::string_view id,
    const std::optional<plovern_core::channels::Owner>& owner, std::stop_token stop = {});

}  // namespace remote::socials
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::socials::AccountFilter> = [] {
  using T = plovern_lib::models::socials::AccountFilter;
  return record<T>("plovern_lib::models::socials::AccountFilter", closed,
                   "Which accounts to list. In JSON: `{ \"platform\": \"linkedin\", \"key\": \"<key id>\" }`.",
                   field("platform", &T::platform, optional, "Only those on this platform: \"linkedin\", \"twitter\"…"),
                   field("key", &T::key, optional, "Only those this key reaches, by its id (from list_publora_keys)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::socials::AccountFilter);
template <>
inline constexpr auto description<plovern_lib::models::socials::AccountList> = [] {
  using T = plovern_lib::models::socials::AccountList;
  return record<T>("plovern_lib::mcp::publora::AccountList", open,
                   "The org's accounts, as list_publora_accounts returns them.",
                   field("accounts", &T::accounts, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::socials::AccountList);
}  // namespace plovern_core::json
