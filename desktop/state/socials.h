#pragma once

// The organisation's Publora accounts as the state reads them.

#include <stop_token>
#include <vector>

#include "desktop/remote/socials.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

// The organisation's Publora accounts, in the server's order.
Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    AppState& state, const models::socials::AccountFilter& filter, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
