#include "desktop/state/channels.h"

#include "desktop/remote/channels.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

Result<std::vector<plovern_core::channels::Channel>> fetch_channels(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::channels::fetch_channels(*session, stop);
}

}  // namespace plovern_lib::state
