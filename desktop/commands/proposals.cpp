// Proposals and schedules: one proposal, a page of one status, cancelling
// and retrying, a proposal's transcript, and the queue's pages and moves.

#include "desktop/state/proposals.h"

#include "desktop/commands/rows.h"
#include "desktop/state/bulk.h"
#include "desktop/state/schedules.h"

namespace plovern_lib::commands {

namespace {

// The window pages proposals 20 at a time and schedules 30 at a time.
constexpr std::uint32_t proposals_page = 20;
constexpr std::uint32_t schedules_page = 30;

Result<state::ProposalPage> proposals(AppState& s, plovern_core::proposals::Status status,
                                      std::optional<std::string> from, std::stop_token stop) {
  return state::fetch_proposals_page(s, status, from, proposals_page, stop);
}

Result<state::SchedulePage> schedules(AppState& s, std::vector<plovern_core::schedules::Status> statuses,
                                      std::optional<std::string> from, std::stop_token stop) {
  return state::schedules(s, statuses, from, schedules_page, stop);
}

constexpr Command proposal_rows[] = {
    command<&state::proposal>("proposal", "id"),
    command<&state::activity_proposal>("activity_proposal", "activityId"),
    command<&proposals>("proposals", "status", "from"),
    command<&state::cancel_proposals>("cancel_proposals", "proposals"),
    command<&state::send_retry_proposal>("retry_proposal", "id"),
    command<&state::read_proposal_transcript>("proposal_transcript", "id"),
    command<&schedules>("schedules", "statuses", "from"),
    command<&state::cancel_schedule>("cancel_schedule", "id"),
    command<&state::retry_schedule>("retry_schedule", "id"),
};

}  // namespace

Table proposal_commands() {
  return proposal_rows;
}

}  // namespace plovern_lib::commands
