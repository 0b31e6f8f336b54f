/*
 * Reads the organisation's channels and sets a channel's owner through the server. Both functions
 * ask for an organisation session first and return its error before any channel request is made.
 */
#include "desktop/state/channels.h"

#include "desktop/remote/channels.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

Result<std::vector<plovern_core::channels::Channel>> fetch_channels(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::channels::fetch_channels(*session, stop);
}

Result<plovern_core::channels::Channel> save_channel_owner(AppState& state, std::string_view platform_id,
                                                           const std::optional<plovern_core::channels::Owner>& owner,
                                                           std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto channel = remote::channels::put_channel_owner(*session, platform_id, owner, stop);
  if (!channel) return channel;
  // Reached only when the server has taken the new owner, so a refused save tells the window
  // nothing.
  state.notify_changed({Topic::channels});
  return channel;
}

}  // namespace plovern_lib::state
