// The proposal tools: reading one or a page, its transcript, writing it
// again, and changing its choices or its suggestion as the user asks.
#include "desktop/mcp/proposals.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/fitting.h"
#include "desktop/mcp/one_item.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/mcp/transcript.h"
#include "desktop/state/proposals.h"
#include "json/record.h"

namespace plovern_core::json {
// Revised and Revision have lines of their own although no tool takes them directly: they are
// records with their own descriptions, nested in ReviseArgs.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ProposalsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::engagement::Revised);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Revision);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ReviseArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::SuggestArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::proposals::proposal::Proposal;
using state::ProposalCard;

// Unpacks the id for the shared get_proposal_transcript, since a tool's function has to take its
// argument record.
Result<TranscriptResult> proposal_transcript(AppState& state, const ProposalArgs& args,
                                             std::stop_token stop) {
  return get_proposal_transcript(state, args.proposal_id, stop);
}
// page_limit brings the limit into range: 50 when left out, 1 for 0, and 100 for 500.
Result<state::ProposalPage> list_proposals(AppState& state, const ProposalsArgs& args, std::stop_token stop) {
  auto page = state::fetch_proposals_page(state, args.status, args.cursor, page_limit(args.limit), stop);
  if (!page) return page;
  // Cuts the page where it would outgrow one answer and sets `next` to the id of the first card
  // left out, so the following call takes up there. If p1 has a text of 45,000 characters and p2
  // follows, the answer holds p1 alone with `next` "p2", even when the server's own `next` was
  // null. The id works as a cursor because the server's pages start at the proposal it names.
  fit_records(page->proposals, page->next,
              [](const ProposalCard& card) -> const std::string& { return card.proposal.id; });
  return page;
}
// The operation has three outcomes: an error, an empty optional when there is no such proposal,
// and the card. The tool's answer has no room for the second, so it becomes an error that names
// the id.
Result<ProposalCard> get_proposal(AppState& state, const ProposalArgs& args, std::stop_token stop) {
  auto card = state::proposal(state, args.proposal_id, stop);
  if (!card) return std::unexpected(std::move(card.error()));
  if (!*card) return std::unexpected("no proposal with id " + args.proposal_id);
  // The first star opens the result and the second the optional. Both tests above must come before
  // it.
  return std::move(**card);
}
// An activity that can't be found and one that has no proposal come out alike, with the same
// message, so the answer doesn't tell which it was.
Result<Proposal> get_activity_proposal(AppState& state, const ActivityItemArgs& args, std::stop_token stop) {
  auto found = state::activity_proposal(state, args.activity_id, stop);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!*found) return std::unexpected("activity " + args.activity_id + " has no proposal");
  return std::move(**found);
}
// A conflict from the server (409) isn't an error here: it arrives as false and is answered as
// {"changed":false}. Other refusals, such as a 404, come back as errors.
Result<Changed> retry_proposal(AppState& state, const ProposalArgs& args, std::stop_token stop) {
  auto retried = state::send_retry_proposal(state, args.proposal_id, stop);
  if (!retried) return std::unexpected(std::move(retried.error()));
  return Changed{*retried};
}
// Passes the choices on as they were decoded. Their count, the pick's range and the texts are
// checked in state::revise_proposal, before it sends anything, so a list of two gets through this
// function and is refused there.
Result<Proposal> revise_proposal(AppState& state, const ReviseArgs& args, std::stop_token stop) {
  std::vector<plovern_core::checks::Choice> choices;
  // Copied into the type the checks work on, as `args` is const and can't be moved from. The order
  // must stay, because the pick is a position in this list.
  for (const auto& choice : args.revision.choices) choices.push_back({choice.text, choice.reason});
  return state::revise_proposal(state, args.proposal_id, std::move(choices), args.revision.pick, stop);
}
// The operation trims the reason and refuses a blank one; decoding has by now settled that the
// reaction and the action are known values.
Result<Proposal> suggest_proposal(AppState& state, const SuggestArgs& args, std::stop_token stop) {
  return state::suggest_proposal(state, args.proposal_id, args.suggestion, stop);
}

}  // namespace

// clang-format off
const Tool proposal_tools_rows[] = {
    tool<ProposalArgs, TranscriptResult, &proposal_transcript>("get_proposal_transcript", "What the AI engine was given and did while writing a proposal: the system prompt, the question, the schema of its answer, the tools and folders it could read, and each attempt (accepted, refused or failed, with why) with its steps (its text and thinking, each tool call with its input and output), how it ended (the answer, cost, duration) and every raw message. Use it to explain why a proposal came out as it did or failed. Large: the files it read are in it."),
    tool<ProposalsArgs, state::ProposalPage, &list_proposals>("list_proposals", "Engagement proposals in one status ('writing', 'written', 'failed', when writing it failed, or 'cancelled', when the user stopped it; a failed one whose activity the user settled is left out), oldest first, each with the activity it answers, a page at a time: pass a page's `next` as `cursor` for the next one; `next` is null after the last. For a lead's post: `suggestion` (what you suggested: a reaction, then none more, a repost or a comment) and three comment choices, one marked as its pick, when you suggest commenting. For a lead's comment: three replies. A proposal holds only what you proposed; what the user does is in review, list_schedules and list_engagements."),
    tool<ProposalArgs, ProposalCard, &get_proposal>("get_proposal", "One proposal by its id, with its three choices, the pick, where it stands, and the activity it answers (the lead's post or comment, and the post a comment was on)."),
    tool<ActivityItemArgs, Proposal, &get_activity_proposal>("get_activity_proposal", "The proposal answering one activity, with its three choices, the pick and where it stands; an activity in get_activity has one when its proposalStatus is not null."),
    tool<ProposalArgs, Changed, &retry_proposal>("retry_proposal", "Writes a proposal that failed to be written, or was cancelled, again. A schedule that failed to go out is retried with retry_schedule instead."),
    tool<ReviseArgs, Proposal, &revise_proposal>("revise_proposal", "Replaces the three choices of a written proposal with three new ones, written as the user asked, your pick among them; for a post with no choices, gives it a comment again. Only when the user asks to change a proposal. Each choice is a comment or reply ready to post, in the language of what it answers, at most 1,250 characters."),
    tool<SuggestArgs, Proposal, &suggest_proposal>("suggest_proposal", "Changes what you suggest doing with a lead's post you have written a proposal for: the reaction it gets, then `none` more, a `repost` or a `comment`, with a reason in a line. Only when the user asks, e.g. \"no comments on reposts, just a like\". Anything but `comment` removes its comment choices; suggesting `comment` for a post with none needs revise_proposal to write them. Replies to comments take no suggestion."),
};
// clang-format on
const ToolTable proposal_tools{proposal_tools_rows};

}  // namespace plovern_lib::mcp
