#pragma once

// The organisation's Publora accounts as the state reads them.

#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/remote/socials.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

// The organisation's Publora accounts, in the server's order.
Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    AppState& state, const models::socials::AccountFilter& filter, std::stop_token stop = {});

// Says whose the account is (none: nobody's); tells "settings", then
// "channels", in one call.
Result<models::socials::PubloraAccount> save_publora_account_owner(
    AppState& state, std::string_view id, const std::optional<plovern_core::channels::Owner>& owner,
    std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
