#include "desktop/state/visits.h"

#include <algorithm>

#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"

namespace plovern_lib::state {

Result<std::uint64_t> send_visits(AppState& state, const std::vector<SentVisit>& visits,
                                  std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  std::uint64_t total = 0;
  for (std::size_t start = 0; start < visits.size(); start += remote::visits::visits_per_request) {
    const std::size_t end = std::min(visits.size(), start + remote::visits::visits_per_request);
    auto recorded = remote::visits::send_visits(
        *session, std::span<const SentVisit>(visits).subspan(start, end - start), stop);
    if (!recorded) {
      // Earlier batches stay recorded on the server: whatever shows them may
      // be stale now, though the failure keeps its own sentence.
      if (start > 0) drop_leads_snapshot(state);
      return std::unexpected(std::move(recorded.error()));
    }
    total += *recorded;
  }
  if (total > 0) state.notify_changed({Topic::visits});
  return total;
}

}  // namespace plovern_lib::state
