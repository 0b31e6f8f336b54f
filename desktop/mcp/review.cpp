// The review tools: the shelves of the user's review and their counts, the
// moves of one activity, scheduling and recording engagements, and the
// responses to the user's comments. Each awaits the operation its window
// command awaits; the list tools fit their page before answering.
#include "desktop/mcp/review.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/args.h"
#include "desktop/mcp/fitting.h"
#include "desktop/mcp/recorded.h"
#include "desktop/mcp/review_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/engaged.h"
#include "desktop/state/engagements.h"
#include "desktop/state/review.h"
#include "desktop/state/schedules.h"

// Each codec that review.h declares is defined here, once. The macro lines stand at global scope
// because they take fully qualified names. A record added to the header needs its own line here as
// well as its declaration there.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ReviewArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::CommentUrnsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ScheduleEngagementArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::EngagementArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::RecordEngagementArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ShownRepliesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ByHandOnActivityArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Review);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Engagements);

namespace plovern_lib::mcp {

namespace {

using models::activities::ActivityCard;
using state::CardPage;
using state::Shelf;

// A failed read passes through as it is, and a page that was read is cut to what one answer may
// hold. Cutting can change `next`: when three cards of 15,000 characters come back, two are kept
// and `next` becomes the third card's id, so no card is lost between pages.
Result<CardPage> fitted(Result<CardPage> page) {
  if (!page) return page;
  return fit_card_page(std::move(*page));
}

// Of the three shelf tools this one alone can filter by importance. The limit goes through
// page_limit first: left out it becomes 50, 0 becomes 1 and 250 becomes 100.
Result<CardPage> review(AppState& s, const ReviewArgs& args, std::stop_token stop) {
  return fitted(
      state::review_cards(s, Shelf::waiting, args.importance, args.cursor, page_limit(args.limit), stop));
}

// The shelf is a template argument, so each shelf gives a plain function whose address the tool
// table can hold. CursorArgs has no importance, so std::nullopt is passed and cards of every level
// are listed.
template <Shelf S>
Result<CardPage> list_shelf(AppState& s, const CursorArgs& args, std::stop_token stop) {
  return fitted(state::review_cards(s, S, std::nullopt, args.cursor, page_limit(args.limit), stop));
}

// Takes no argument record, so its row in the table names just the answer's type. The operation
// asks the server once for each of the three shelves.
Result<state::ToReview> count_to_review(AppState& s, std::stop_token stop) {
  return state::to_review(s, stop);
}

// One move of the activity named, its id passed on as given.
template <Result<ActivityCard> (*Move)(AppState&, std::string_view, std::stop_token)>
Result<ActivityCard> move(AppState& s, const ActivityItemArgs& args, std::stop_token stop) {
  // The id is neither checked nor escaped here, as the operation does both: "a/b c" is sent as the
  // one path segment a%2Fb%20c, and an empty id, "." or ".." is refused before anything is sent.
  return Move(s, args.activity_id, stop);
}

Result<ActivityCard> schedule_engagement(AppState& s, const ScheduleEngagementArgs& args,
                                         std::stop_token stop) {
  // The answer is the card read back after the schedule is made. An error from here can therefore
  // mean that the schedule exists but its card could not be read; its sentence then says so.
  return state::schedule_engagement(s, args.activity_id, args.engage, args.now, stop);
}

// The operation gives a bare list, and the tool's answer is a record with an `activities` field,
// so the list is moved into Review.
Result<Review> activities_for_comments(AppState& s, const CommentUrnsArgs& args, std::stop_token stop) {
  auto cards = state::activities_for_comments(s, args.comment_urns, stop);
  // The two Result types hold different values, so the error has to be moved out and wrapped anew
  // rather than returned as it is.
  if (!cards) return std::unexpected(std::move(cards.error()));
  return Review{std::move(*cards)};
}

// A deletion leaves no card to show, so success is answered with a fixed sentence. Failures keep
// the operation's own.
Result<Done> delete_engagement(AppState& s, const EngagementArgs& args, std::stop_token stop) {
  auto deleted = state::delete_engagement(s, args.engagement_id, stop);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return Done{"Deleted."};
}

// state::Responses is already a record that can be answered, so unlike list_engagements this needs
// no wrapping.
Result<state::Responses> list_responses(AppState& s, const ActivityItemArgs& args, std::stop_token stop) {
  return state::list_responses(s, args.activity_id, stop);
}

// The source is fixed here and is not among the arguments, so a caller cannot set it; it reaches
// the server as "source":"claude".
Result<ActivityCard> record_engagement(AppState& s, const RecordEngagementArgs& args, std::stop_token stop) {
  return state::record_engagement(s, args.activity_id, args.made, plovern_core::engagements::Source::claude,
                                  stop);
}

Result<Engagements> list_engagements(AppState& s, const ActivityItemArgs& args, std::stop_token stop) {
  auto listed = state::list_engagements(s, args.activity_id, stop);
  if (!listed) return std::unexpected(std::move(listed.error()));
  return Engagements{std::move(*listed)};
}

// Shared by the three tools that answer a list of cards. An empty list is a success, meaning that
// nothing changed, and is answered as an empty `activities`.
Result<Recorded> recorded(Result<std::vector<ActivityCard>> cards) {
  if (!cards) return std::unexpected(std::move(cards.error()));
  return Recorded{std::move(*cards)};
}

Result<Recorded> complete_replies(AppState& s, const ShownRepliesArgs& args, std::stop_token stop) {
  return recorded(state::complete_replies(s, args.replies, stop));
}

// Names the post or comment by LinkedIn's id instead of an activity id, for which
// record_engagement is the tool. The id is sent as given, surrounding spaces included.
Result<Recorded> record_by_hand_on_activity(AppState& s, const ByHandOnActivityArgs& args,
                                            std::stop_token stop) {
  return recorded(state::record_by_hand(s, args.kind, args.linkedin_id, args.made, stop));
}

Result<Recorded> record_response(AppState& s, const state::Notified& notified, std::stop_token stop) {
  // Tidying comes first: it trims the texts and the name, and refuses a notification that names no
  // comment, no person or an empty reply. What is sent must be the tidied copy, not `notified`, or
  // the untrimmed text would reach the server.
  auto tidied = state::tidy_notified(notified);
  if (!tidied) return std::unexpected(std::move(tidied.error()));
  return recorded(state::record_response(s, *tidied, stop));
}

}  // namespace

// clang-format off
const Tool review_tools_rows[] = {
    tool<RecordEngagementArgs, ActivityCard, &record_engagement>("record_engagement", texts::record_engagement),
    tool<ActivityItemArgs, Engagements, &list_engagements>("list_engagements", texts::list_engagements),
    tool<ShownRepliesArgs, Recorded, &complete_replies>("complete_replies", texts::complete_replies),
    tool<ActivityItemArgs, state::Responses, &list_responses>("list_responses", texts::list_responses),
    tool<EngagementArgs, Done, &delete_engagement>("delete_engagement", texts::delete_engagement),
    tool<ReviewArgs, CardPage, &review>("review", texts::review),
    tool<CursorArgs, CardPage, &list_shelf<Shelf::snoozed>>("list_snoozed", texts::list_snoozed),
    tool<ActivityItemArgs, ActivityCard, &move<&state::snooze_activity>>("snooze_activity", texts::snooze_activity),
    tool<ActivityItemArgs, ActivityCard, &move<&state::wake_activity>>("wake_activity", texts::wake_activity),
    tool<state::ToReview, &count_to_review>("count_to_review", texts::count_to_review),
    tool<CommentUrnsArgs, Review, &activities_for_comments>("activities_for_comments", texts::activities_for_comments),
    tool<ActivityItemArgs, ActivityCard, &move<&state::settle_activity>>("settle_activity", texts::settle_activity),
    tool<CursorArgs, CardPage, &list_shelf<Shelf::archived>>("list_archived", texts::list_archived),
    tool<ActivityItemArgs, ActivityCard, &move<&state::archive_activity>>("archive_activity", texts::archive_activity),
    tool<ActivityItemArgs, ActivityCard, &move<&state::unarchive_activity>>("unarchive_activity", texts::unarchive_activity),
    tool<ActivityItemArgs, ActivityCard, &move<&state::delete_activity>>("delete_activity", texts::delete_activity),
    tool<ScheduleEngagementArgs, ActivityCard, &schedule_engagement>("schedule_engagement", texts::schedule_engagement),
    tool<ByHandOnActivityArgs, Recorded, &record_by_hand_on_activity>("record_by_hand_on_activity", texts::record_by_hand_on_activity),
    tool<state::Notified, Recorded, &record_response>("record_response", texts::record_response),
};
// clang-format on
const ToolTable review_tools{review_tools_rows};

}  // namespace plovern_lib::mcp
