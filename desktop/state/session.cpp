/*
 * Reads the cloud client's shared flags and puts the move check ahead of the session check.
 */
#include "desktop/state/session.h"

#include "desktop/state/app_state.h"

namespace plovern_lib::state {

bool signed_in(const AppState& state) {
  return state.cloud->signed_in()->load();
}

bool moving_to_cloud(const AppState& state) {
  return state.cloud->moving()->load();
}

Result<cloud::OrgSession> check_not_moving_to_cloud(const AppState& state) {
  // Comes first, so even a signed-out caller hears of the move.
  if (moving_to_cloud(state))
    return std::unexpected(std::string("Your data is moving to the cloud. Try again once it's done."));
  return cloud::require_org_session(state.cloud);
}

}  // namespace plovern_lib::state
