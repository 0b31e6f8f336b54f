#pragma once

// The operations on proposals: cancelling many, writing one again, a page
// of one status with the activities they answer, and a proposal's stored
// transcript.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "checks/proposal_checks.h"
#include "desktop/agent/transcript.h"
#include "desktop/models/activities.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/result.h"
#include "desktop/state/bulk.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
namespace state {

struct ProposalCard {
  models::proposals::proposal::Proposal proposal;
  std::optional<models::activities::Activity> activity;
  bool operator==(const ProposalCard&) const = default;
};

struct ProposalPage {
  std::vector<ProposalCard> proposals;
  std::optional<std::string> next;
  bool operator==(const ProposalPage&) const = default;
};

inline constexpr std::string_view not_waiting_proposal =
    "It is not one of your proposals waiting to be written: unknown, written, failed, or cancelled already.";

// The proposal with the activity it answers (none when the server no longer
// has that activity); none when there is no such proposal.
Result<std::optional<ProposalCard>> proposal(AppState& state, std::string_view id, std::stop_token stop = {});
// The proposal of an activity; none for no such activity, one without a
// proposal (after that one request), or a proposal the server no longer has.
Result<std::optional<models::proposals::proposal::Proposal>> activity_proposal(AppState& state,
                                                                               std::string_view activity_id,
                                                                               std::stop_token stop = {});

// Cancels the proposals named (none: all still waiting), stops the writer on
// those it was writing, and tells the window. A failure after some were
// cancelled still stops the writer for those, and says how many they were.
Result<bulk::Many> send_cancel_proposals(AppState& state, const std::optional<std::vector<std::string>>& ids,
                                         std::stop_token stop = {});
// true when the server took the retry, false for its 409; either way the
// writer is woken and the window told.
Result<bool> send_retry_proposal(AppState& state, std::string_view id, std::stop_token stop = {});
// PUT /proposals/{id}/suggestion with the reason trimmed; a blank reason is
// refused before the session is looked at. Any kind or status is sent: the
// server decides.
Result<models::proposals::proposal::Proposal> suggest_proposal(AppState& state, std::string_view id,
                                                               plovern_core::proposals::Suggestion suggestion,
                                                               std::stop_token stop = {});
// PUT /proposals/{id}/choices with the three choices trimmed and the pick,
// once check_proposal_choices passed them; nothing is sent otherwise.
Result<models::proposals::proposal::Proposal> revise_proposal(
    AppState& state, std::string_view id, std::vector<plovern_core::checks::Choice> choices, std::size_t pick,
    std::stop_token stop = {});
// One page of one status, each proposal with the first activity of the page
// it answers (none when the page holds none).
Result<ProposalPage> fetch_proposals_page(AppState& state, plovern_core::proposals::Status status,
                                          const std::optional<std::string>& from, std::uint32_t limit,
                                          std::stop_token stop = {});
// The stored transcript, converted; none when the server has none.
Result<std::optional<transcript::Transcript>> read_proposal_transcript(AppState& state, std::string_view id,
                                                                       std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::ProposalCard> = [] {
  using T = plovern_lib::state::ProposalCard;
  return record<T>(
      "plovern_lib::state::ProposalCard", open,
      "A proposal with the activity it answers, for showing them together. `activity` is `None`\n"
      "only if the activity was deleted, which the app never does.",
      field("proposal", &T::proposal, required), field("activity", &T::activity, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ProposalCard);
template <>
inline constexpr auto description<plovern_lib::state::ProposalPage> = [] {
  using T = plovern_lib::state::ProposalPage;
  return record<T>("plovern_lib::state::ProposalPage", open, "", field("proposals", &T::proposals, required),
                   field("next", &T::next, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ProposalPage);
}  // namespace plovern_core::json
