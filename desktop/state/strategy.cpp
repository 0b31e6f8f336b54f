/*
 * Answers the reads of published strategies by one route: the org session is taken from
 * state.cloud, a missing one returns its error before anything is fetched, and otherwise the
 * session and stop token go to the matching remote fetch, whose result is handed back unchanged.
 */
#include "desktop/state/strategy.h"

#include "desktop/state/app_state.h"

namespace plovern_lib::state {

Result<remote::OrgStrategy> load_org_strategy(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_org_strategy(*session, stop);
}

Result<remote::OwnStrategy> load_own_strategy(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_own_strategy(*session, stop);
}

// The id is passed on as given, without a check here.
Result<remote::OwnStrategy> member_strategy(AppState& state, std::string_view member_id,
                                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_member_strategy(*session, member_id, stop);
}

}  // namespace plovern_lib::state
