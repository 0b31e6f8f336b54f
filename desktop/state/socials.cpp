/*
 * Both operations take the organisation's session first and return its error unchanged when there
 * is none, before the remote call is made. Reading hands the server's answer straight through,
 * while saving an owner also notifies the state's listeners, and only once the server has accepted
 * the change.
 */
#include "desktop/state/socials.h"

#include "desktop/state/app_state.h"

namespace plovern_lib::state {

Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    AppState& state, const models::socials::AccountFilter& filter, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::socials::fetch_publora_accounts(*session, filter, stop);
}

Result<models::socials::PubloraAccount> save_publora_account_owner(
    AppState& state, std::string_view id, const std::optional<plovern_core::channels::Owner>& owner,
    std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto account = remote::socials::put_publora_account_owner(*session, id, owner, stop);
  if (!account) return account;
  state.notify_changed({Topic::settings, Topic::channels});
  return account;
}

}  // namespace plovern_lib::state
