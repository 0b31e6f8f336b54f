#pragma once

// The answer record of `get_account`; the account tools' argument records
// are the account operations' own (state/me.h, state/org_people.h).

#include "desktop/account/standing.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// What `get_account` answers: where this device stands with its account.
struct AccountView {
  account::Standing account;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::AccountView> = [] {
  using T = plovern_lib::mcp::AccountView;
  return record<T>("plovern_lib::mcp::AccountView", open, "",
                   field("account", &T::account, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::AccountView);
}  // namespace plovern_core::json
