#include "desktop/state/socials.h"

#include "desktop/state/app_state.h"

namespace plovern_lib::state {

Result<std::vector<models::socials::PubloraAccount>> fetch_publora_accounts(
    AppState& state, const models::socials::AccountFilter& filter, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::socials::fetch_publora_accounts(*session, filter, stop);
}

}  // namespace plovern_lib::state
