#include "desktop/state/time_zone.h"

#include "desktop/platform/time_zone.h"
#include "desktop/remote/settings.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

void save_time_zone(AppState& state, std::stop_token stop) {
  auto zone = platform::system_time_zone();
  if (!zone) return;
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return;
  // The answer, success or failure, is the server's business only.
  (void)remote::send_time_zone(*session, *zone, stop);
}

}  // namespace plovern_lib::state
