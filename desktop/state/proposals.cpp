/*
 * Sends changes to proposals and reads them back, joined with their activity where a card is
 * wanted. Each public call needs an org session and returns its error as it stands; suggesting and
 * revising check their input before that. Accepted changes announce the proposals topic, and two
 * also reach the local writer: cancelling stops it for the cancelled ids, retrying wakes it.
 * Several reads have three outcomes that callers must tell apart: an error, a success with nothing
 * found, and a value.
 */
#include "desktop/state/proposals.h"

#include <set>

#include "desktop/remote/proposals.h"
#include "desktop/remote/review.h"
#include "desktop/remote/schedules.h"
#include "desktop/remote/transcripts.h"
#include "desktop/state/app_state.h"
#include "desktop/state/changes.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::ProposalCard);
PLOVERN_JSON_CODEC(plovern_lib::state::ProposalPage);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Many);

namespace plovern_lib::state {

namespace {

using models::proposals::proposal::Proposal;

// PUT under the proposal; the window hears of it once the server took it.
Result<Proposal> put_proposal_change(AppState& state, const cloud::OrgSession& session, std::string_view id,
                                     std::string_view what, plovern_core::json::Json body,
                                     std::stop_token stop) {
  auto answer = remote::send_proposal_change(session, id, what, std::move(body), stop);
  if (answer) state.notify_changed({Topic::proposals});
  return answer;
}

}  // namespace

Result<Proposal> suggest_proposal(AppState& state, std::string_view id,
                                  plovern_core::proposals::Suggestion suggestion, std::stop_token stop) {
  // Runs before the session is asked for, so a bad suggestion is reported even when signed out.
  // The result wraps a second value, hence the double dereference further down.
  auto checked = plovern_core::checks::check_suggestion_present(std::move(suggestion), true);
  // The check's own error is replaced by this one sentence.
  if (!checked) return std::unexpected(std::string("the suggestion needs a reason"));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  plovern_core::json::Json body;
  // Conversion to JSON can throw, while callers expect failures in the Result, so an exception is
  // turned into a sentence here and nothing is sent.
  try {
    body = plovern_core::json::to_json(**checked);
  } catch (const std::exception& e) {
    return std::unexpected(std::string("the suggestion can't be sent (") + e.what() + ")");
  }
  return put_proposal_change(state, *session, id, "suggestion", std::move(body), stop);
}

Result<Proposal> revise_proposal(AppState& state, std::string_view id,
                                 std::vector<plovern_core::checks::Choice> choices, std::size_t pick,
                                 std::stop_token stop) {
  auto checked = plovern_core::checks::check_proposal_choices(std::move(choices), pick);
  if (!checked) return std::unexpected(std::move(checked.error()));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // `choices` starts as an array so that pushing appends to it, and an empty list would go out as
  // [] and not null.
  plovern_core::json::Json body = {{"choices", plovern_core::json::Json::array()}, {"pick", 0}};
  for (std::size_t i = 0; i < checked->size(); ++i) {
    const auto& choice = (*checked)[i];
    // The picked flag is left out of each choice; it travels once, as the number in `pick`.
    body["choices"].push_back({{"text", choice.text}, {"reason", choice.reason}});
    // Counts from one: when the second of three choices is picked, i is 1 and `pick` becomes 2.
    // The initial 0 stays if none is marked.
    if (choice.picked) body["pick"] = i + 1;
  }
  return put_proposal_change(state, *session, id, "choices", std::move(body), stop);
}

// Needs two requests in order, because the proposal names the activity to fetch. If the second one
// fails the whole call fails, so a card never hides a failed lookup.
Result<std::optional<ProposalCard>> proposal(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto found = remote::fetch_proposal(*session, id, stop);
  if (!found) return std::unexpected(std::move(found.error()));
  // A proposal that isn't there is a success without a card. This must come before activity_id is
  // read from it.
  if (!*found) return std::optional<ProposalCard>{};
  auto activity = remote::fetch_activity(*session, (*found)->activity_id, stop);
  if (!activity) return std::unexpected(std::move(activity.error()));
  ProposalCard card;
  // Moved from only now, after its activity_id was used for the second request.
  card.proposal = std::move(**found);
  // May be empty: the lookup can succeed without finding the activity, and the card is still
  // returned.
  card.activity = std::move(*activity);
  return std::optional<ProposalCard>(std::move(card));
}

// Follows the link the other way, from an activity to the proposal it names.
Result<std::optional<models::proposals::proposal::Proposal>> activity_proposal(AppState& state,
                                                                               std::string_view activity_id,
                                                                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto activity = remote::fetch_activity(*session, activity_id, stop);
  if (!activity) return std::unexpected(std::move(activity.error()));
  // No activity and an activity without a proposal both give an empty success. The order matters,
  // since the second test reads through the value the first one checks.
  if (!*activity || !(*activity)->proposal_id) return std::optional<models::proposals::proposal::Proposal>{};
  // This lookup can also find nothing, so a link to a proposal that no longer exists gives an
  // empty success too.
  return remote::fetch_proposal(*session, *(*activity)->proposal_id, stop);
}

Result<bulk::Many> send_cancel_proposals(AppState& state, const std::optional<std::vector<std::string>>& ids,
                                         std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // Holds the ids cancelled so far together with an optional failure, so partial success isn't
  // lost. If 60 were cancelled before an error, the writer is stopped for those 60; with an error
  // and no ids it is left alone.
  auto cancelled = remote::send_cancel_schedules(*session, "/proposals/cancel", ids, stop);
  // What the earlier requests cancelled stays cancelled, even when a later
  // one failed: the writer must not go on writing one of those.
  if (!cancelled.failure || !cancelled.ids.empty()) stop_writing(state, cancelled.ids);
  // Comes last because it moves `cancelled` away, whose ids stop_writing has just read. The
  // requested ids go as a pointer into the caller's vector, or null when the caller gave none.
  return bulk::finish_batched(state, std::move(cancelled), ids ? &*ids : nullptr, not_waiting_proposal,
                              "cancelled", Topic::proposals);
}

Result<bool> send_retry_proposal(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto retried = remote::send_retry_proposal(*session, id, stop);
  // Only an error ends the call here; an answer of false still wakes the writer and tells the
  // window.
  if (!retried) return retried;
  wake_writer(state);
  state.notify_changed({Topic::proposals});
  return retried;
}

Result<ProposalPage> fetch_proposals_page(AppState& state, plovern_core::proposals::Status status,
                                          const std::optional<std::string>& from, std::uint32_t limit,
                                          std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto answer = remote::fetch_proposals_page_answer(*session, status, from, limit, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  ProposalPage page;
  page.next = std::move(answer->next);
  page.proposals.reserve(answer->proposals.size());
  // The answer lists proposals and activities apart. This loop joins them by activity id and keeps
  // the proposals in the order the server gave.
  for (auto& proposal : answer->proposals) {
    ProposalCard card;
    card.proposal = std::move(proposal);
    for (const auto& activity : answer->activities) {
      // When no activity matches, the card keeps its default one and the proposal is still listed.
      if (activity.id != card.proposal.activity_id) continue;
      // Copied and not moved, because two proposals on a page may name the same activity and the
      // second would find it emptied.
      card.activity = activity;
      break;
    }
    page.proposals.push_back(std::move(card));
  }
  return page;
}

Result<std::optional<transcript::Transcript>> read_proposal_transcript(AppState& state, std::string_view id,
                                                                       std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto stored = remote::fetch_proposal_transcript(*session, id, stop);
  if (!stored) return std::unexpected(std::move(stored.error()));
  // Nothing stored is a success without a transcript, caught before the stored value is read.
  if (!*stored) return std::optional<transcript::Transcript>{};
  // Reading the stored form is a step of its own, so the call can still fail after a successful
  // fetch.
  auto read = remote::read_stored_transcript(**stored);
  if (!read) return std::unexpected(std::move(read.error()));
  return std::optional<transcript::Transcript>(std::move(*read));
}

}  // namespace plovern_lib::state
