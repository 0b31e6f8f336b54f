// The bulk actions: a whole selection handed to the server, reckoned into a
// count, or items taken one request at a time, at most at_once a call.

#include "desktop/state/bulk.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "desktop/cloud/requests.h"
#include "desktop/cloud/walk_pages.h"
#include "desktop/remote/bulk.h"
#include "desktop/remote/review.h"
#include "desktop/remote/schedules.h"
#include "desktop/schedule/local_time.h"
#include "desktop/state/app_state.h"
#include "desktop/state/partial_success.h"
#include "desktop/state/proposals.h"
#include "desktop/tasks/joins.h"
#include "desktop/updater/updater.h"
#include "json/record.h"

namespace plovern_core::json {
// Turns a selection of activities, schedules or proposals into server requests and sums up the
// outcome. Two paths run through it. Settling, snoozing, archiving and cancelling schedules pass
// the whole selection on, then go through finish_batched, which tells the window and has
// reckon_many compare the reported ids with the named ones. Retrying and scheduling first settle
// on a list of at most at_once items, then send a request per item and record each outcome in a
// Bulk. On both paths a null id list means the selection was not given by ids, which is different
// from an empty list.
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Skipped);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Many);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Bulk);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::ActivityIds);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Review);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Activities);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::ScheduleIds);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Schedules);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::ProposalIds);
PLOVERN_JSON_CODEC(plovern_lib::state::bulk::Proposals);
}  // namespace plovern_core::json

namespace plovern_lib::state {

namespace bulk {

// The pointer leads into the selection itself, so it holds only while the selection lives. An
// empty id list still gives a non-null pointer; null is kept for the other alternative, and
// callers branch on that difference.
const std::vector<std::string>* named_ids(const Activities& selection) {
  const auto* ids = std::get_if<ActivityIds>(&selection);
  return ids ? &ids->activity_ids : nullptr;
}
const std::vector<std::string>* named_ids(const Schedules& selection) {
  const auto* ids = std::get_if<ScheduleIds>(&selection);
  return ids ? &ids->schedule_ids : nullptr;
}
const std::vector<std::string>* named_ids(const Proposals& selection) {
  const auto* ids = std::get_if<ProposalIds>(&selection);
  return ids ? &ids->proposal_ids : nullptr;
}

namespace {

// An open-addressing set of the ids a reckoning meets, each with where it
// stands. A selection may name a hundred thousand ids: one flat table keeps
// the reckoning to one hash and one probe run per id, where node-based sets
// spent most of its time allocating.
class IdMarks {
 public:
  // none also marks a free slot, so whoever gets none back from at() must store another mark
  // before the next call. Otherwise the slot still counts as free and another id can take it over.
  enum class Mark : std::uint8_t { none, reported, counted, skipped };

  explicit IdMarks(std::size_t most) {
    // The size stays a power of two so that mask_ can replace a modulo, and at least twice `most`,
    // so the table is never more than half full. For example, 8 ids fit in 16 slots, while 9 need
    // 18 and so get 32.
    std::size_t size = 16;
    while (size < most * 2) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
  }
  // The mark of `id`'s slot, made (with Mark::none) when it had none.
  Mark& at(std::string_view id) {
    // The loop has no bound of its own: it ends because a free slot exists as long as no more than
    // `most` distinct ids are put in. An id whose slot is taken by another moves on to the next,
    // wrapping round at the end through the mask.
    for (std::size_t i = std::hash<std::string_view>{}(id) & mask_;; i = (i + 1) & mask_) {
      auto& slot = slots_[i];
      if (slot.mark == Mark::none) {
        // Only a view is kept, so the strings behind the ids must outlive the table. The reference
        // returned stays good across later calls, because slots_ is sized once in the constructor
        // and never grows.
        slot.id = id;
        return slot.mark;
      }
      if (slot.id == id) return slot.mark;
    }
  }

 private:
  struct Slot {
    // Means something only once mark is no longer none.
    std::string_view id;
    Mark mark = Mark::none;
  };
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

}  // namespace

// With named {a, b, a, c} and reported {a, c, d}, done is 2 and skipped holds b alone: the second
// a finds its mark already counted, and d is never looked up among the named.
Many reckon_many(const std::vector<std::string>* named, const std::vector<std::string>& reported,
                 std::string_view reason) {
  Many many;
  if (!named) {
    // With no names to compare against, the reported ids are counted as they come, repeats
    // included.
    many.done = reported.size();
    return many;
  }
  using Mark = IdMarks::Mark;
  // The sum is the most distinct ids the two lists can hold together, which is the bound the table
  // needs to keep free slots.
  IdMarks marks(reported.size() + named->size());
  for (const auto& id : reported) marks.at(id) = Mark::reported;
  for (const auto& id : *named) {
    // A reference, so that the new mark lands in the table. Moving on from reported or none is
    // what makes a repeat of the same id fall through both branches.
    auto& mark = marks.at(id);
    if (mark == Mark::reported) {
      mark = Mark::counted;
      ++many.done;
    } else if (mark == Mark::none) {
      mark = Mark::skipped;
      many.skipped.push_back({id, std::string(reason)});
    }
  }
  return many;
}

std::optional<plovern_core::schedules::Engage> choose_engagement(
    const models::activities::ActivityCard& card,
    const std::optional<plovern_core::schedules::Engage>& given) {
  if (given) return given;
  const auto& proposal = card.proposal;
  if (!proposal || proposal->status != plovern_core::proposals::Status::written) return std::nullopt;
  std::optional<std::string> picked;
  // The first choice with its pick set wins. When none is set, picked stays empty and the
  // engagement can still be returned, only without a comment.
  for (const auto& choice : proposal->choices) {
    if (!choice.pick) continue;
    picked = choice.text;
    break;
  }
  plovern_core::schedules::Engage engage;
  // A reply, or a proposal without a suggestion, yields at most a comment: reaction and repost
  // keep their defaults, even if a reply does carry a suggestion.
  if (!proposal->suggestion || proposal->kind == plovern_core::proposals::Kind::reply) {
    engage.comment = std::move(picked);
    return engage;
  }
  using plovern_core::proposals::Action;
  // The reaction is taken over whatever the action is, but the picked text goes along only when
  // the action is comment. A suggested repost therefore leaves the text out.
  engage.reaction = proposal->suggestion->reaction;
  engage.repost = proposal->suggestion->action == Action::repost;
  if (proposal->suggestion->action == Action::comment) engage.comment = std::move(picked);
  return engage;
}

// Ends a batched action: a failure answers its sentence, followed by how
// many the earlier requests changed when they changed any; a success tells
// the window and reckons the count.
Result<Many> finish_batched(AppState& state, remote::Batched sent, const std::vector<std::string>* named,
                            std::string_view reason, std::string_view verb, Topic topic) {
  if (sent.failure) {
    return std::unexpected(failed_after_some(std::move(*sent.failure), sent.ids.size(), verb));
  }
  state.notify_changed({topic});
  return reckon_many(named, sent.ids, reason);
}

}  // namespace bulk

namespace {

using bulk::Activities;
using bulk::Bulk;
using bulk::Many;
using models::schedules::Schedule;
using plovern_core::json::Json;

// Keeps "no ids named" (nullopt) apart from "an empty list named", as the request functions take
// an optional list.
std::optional<std::vector<std::string>> copy_ids(const std::vector<std::string>* ids) {
  if (!ids) return std::nullopt;
  return *ids;
}

// Empty both for a selection by ids and for a review of every importance, so it can't tell the two
// apart; the ids passed beside it do that.
std::optional<plovern_core::activities::Importance> review_importance(const Activities& selection) {
  const auto* review = std::get_if<bulk::Review>(&selection);
  return review ? review->importance : std::nullopt;
}

// The common course of settling, snoozing and archiving, which differ only in path, request body,
// reason for skipped ids and the verb used in a failure's sentence.
Result<Many> update_activities(AppState& state, const Activities& selection, std::string_view path,
                               const Json& base, std::string_view reason, std::string_view verb,
                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto* named = bulk::named_ids(selection);
  auto sent =
      remote::update_activities(*session, path, base, copy_ids(named), review_importance(selection), stop);
  return bulk::finish_batched(state, std::move(sent), named, reason, verb, Topic::activities);
}

// The outcome of one item, recorded as the Bulk keeps it.
template <class Outcome>
void record(Bulk& bulk, const std::string& id, const Outcome& outcome) {
  // Only success or failure is looked at; a success's own value is dropped. Items land in done or
  // skipped in the order they are recorded.
  if (outcome)
    bulk.done.push_back(id);
  else
    bulk.skipped.push_back({id, outcome.error()});
}

// How many past at_once the selection held; the rest are cut off.
template <class Item>
std::uint64_t keep_at_once(std::vector<Item>& items) {
  // The early return also keeps the unsigned subtraction below from wrapping. Of 250 items the
  // first 100 stay in order and 150 is returned.
  if (items.size() <= bulk::at_once) return 0;
  const std::uint64_t more = items.size() - bulk::at_once;
  items.resize(bulk::at_once);
  return more;
}

// Every schedule of one status, 100 a page, in the server's order.
Result<std::vector<Schedule>> every_schedule(const cloud::OrgSession& session,
                                             plovern_core::schedules::Status status, std::stop_token stop) {
  std::vector<Schedule> all;
  auto walked = cloud::walk_pages(
      [&](const std::optional<std::string>& from) {
        return remote::fetch_schedules_page(session, {status}, from, bulk::at_once, stop);
      },
      [&](remote::SchedulePage& page) { std::ranges::move(page.schedules, std::back_inserter(all)); });
  // A page that fails gives up the whole listing, including the schedules already gathered, so a
  // caller never works from part of one.
  if (!walked) return std::unexpected(std::move(walked.error()));
  return all;
}

// The latest failure of each part not waiting to go out again, in the
// listed order (the server lists failures latest first).
Result<std::vector<std::string>> failures_worth_retrying(const cloud::OrgSession& session,
                                                         std::stop_token stop) {
  using plovern_core::schedules::Status;
  using Listing = tasks::Job<std::vector<Schedule>, std::string>;
  std::vector<Listing> listings;
  // The order matters: failed comes first because the code below reads the front listing as the
  // failures and every later one as schedules still waiting. The jobs hold session by reference,
  // so it must outlive them.
  for (Status status : {Status::failed, Status::scheduled, Status::sending})
    listings.emplace_back(
        [&session, status](std::stop_token own) { return every_schedule(session, status, own); });
  auto listed = tasks::all_succeed(std::move(listings), stop);
  if (!listed) return std::unexpected(std::move(listed.error()));
  // A part is a proposal together with the index of its content. The waiting parts go in first, so
  // one set rules out both failures already queued again and older failures of the same part.
  std::set<std::pair<std::string, std::size_t>> parts;
  for (std::size_t waiting = 1; waiting < listed->size(); ++waiting)
    for (const auto& schedule : (*listed)[waiting])
      parts.emplace(schedule.proposal_id, schedule.content.index());
  std::vector<std::string> ids;
  // emplace reports true only for a part not yet in the set. With failures f1 and f2 of part (p1,
  // 0), f3 of (p2, 1), and (p2, 1) waiting, only f1 is kept.
  for (const auto& failure : listed->front())
    if (parts.emplace(failure.proposal_id, failure.content.index()).second) ids.push_back(failure.id);
  return ids;
}

// The cards the selection takes, and how many more it held.
struct Taken {
  std::vector<models::activities::ActivityCard> cards;
  // Named ids for which no card came back; stays empty for a review selection.
  std::vector<bulk::Skipped> unknown;
  std::uint64_t remaining = 0;
};

Result<Taken> take_named(const cloud::OrgSession& session, const std::vector<std::string>& named,
                         std::stop_token stop) {
  Taken taken;
  std::vector<std::string> ids;
  // The views point into named, which doesn't change here. Views into ids would break when that
  // vector grows and moves its strings.
  std::unordered_set<std::string_view> met;
  for (const auto& id : named)
    if (met.insert(id).second) ids.push_back(id);
  // Cut after repeats are gone, so they use up no places: 120 names with 30 repeats leave 90 ids
  // and nothing remaining.
  taken.remaining = keep_at_once(ids);
  auto cards = remote::fetch_activity_cards(session, ids, stop);
  if (!cards) return std::unexpected(std::move(cards.error()));
  std::unordered_set<std::string_view> answered;
  for (const auto& card : *cards) answered.insert(card.activity.id);
  // Compares only the ids that were asked for. Those cut off above appear in remaining and not as
  // unknown.
  for (const auto& id : ids)
    if (!answered.contains(id)) taken.unknown.push_back({id, std::string(bulk::no_such_activity)});
  taken.cards = std::move(*cards);
  return taken;
}

// A card whose schedules have only other statuses, such as failed, can still be taken. Only
// take_review asks this; an activity named by id is taken regardless.
bool has_something_scheduled(const models::activities::ActivityCard& card) {
  using plovern_core::schedules::Status;
  for (const auto& schedule : card.schedules)
    if (schedule.status == Status::scheduled || schedule.status == Status::sending ||
        schedule.status == Status::done)
      return true;
  return false;
}

Result<Taken> take_review(const cloud::OrgSession& session,
                          std::optional<plovern_core::activities::Importance> importance,
                          std::stop_token stop) {
  Taken taken;
  // All pages are walked before the cut, since remaining has to count only cards that pass the
  // filter. Of 130 cards with 20 already scheduled, 110 pass, 100 are kept and remaining is 10.
  auto walked = cloud::walk_pages(
      [&](const std::optional<std::string>& from) {
        return remote::fetch_review_cards(session, remote::Shelf::waiting, importance, from, bulk::at_once,
                                          stop);
      },
      [&](remote::ReviewCards& page) {
        for (auto& card : page.cards)
          if (!has_something_scheduled(card)) taken.cards.push_back(std::move(card));
      });
  if (!walked) return std::unexpected(std::move(walked.error()));
  taken.remaining = keep_at_once(taken.cards);
  return taken;
}

}  // namespace

Result<Many> settle_activities(AppState& state, const Activities& activities, std::stop_token stop) {
  return update_activities(state, activities, "/activities/settle", Json::object(), bulk::not_unsettled,
                           "settled", stop);
}

// Takes the time and zone as arguments, so the end of the snooze follows from them alone;
// snooze_activities supplies the real ones.
Result<Many> snooze_activities_at(AppState& state, const Activities& activities, std::int64_t now_ms,
                                  const schedule::Zone& zone, std::stop_token stop) {
  auto until = schedule::next_local_day_start(now_ms, zone);
  if (!until) return std::unexpected(std::move(until.error()));
  return update_activities(state, activities, "/activities/snooze", Json{{"until", *until}},
                           bulk::not_unsettled, "snoozed", stop);
}

Result<Many> snooze_activities(AppState& state, const Activities& activities, std::stop_token stop) {
  return snooze_activities_at(state, activities, state.clocks.system(), schedule::Zone::computer(), stop);
}

Result<Many> archive_activities(AppState& state, const Activities& activities, std::stop_token stop) {
  return update_activities(state, activities, "/activities/archive", Json::object(), bulk::not_in_review,
                           "archived", stop);
}

Result<Many> cancel_schedules(AppState& state, const bulk::Schedules& schedules, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto* named = bulk::named_ids(schedules);
  // Only the ids or their absence are sent on: null here stands for the "all" alternative.
  auto sent = remote::send_cancel_schedules(*session, "/schedules/cancel", copy_ids(named), stop);
  return bulk::finish_batched(state, std::move(sent), named, bulk::not_waiting_schedule, "cancelled",
                              Topic::schedules);
}

Result<Many> cancel_proposals(AppState& state, const bulk::Proposals& proposals, std::stop_token stop) {
  return send_cancel_proposals(state, copy_ids(bulk::named_ids(proposals)), stop);
}

Result<Bulk> retry_schedules(AppState& state, const bulk::Schedules& schedules, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  std::vector<std::string> ids;
  if (const auto* named = bulk::named_ids(schedules)) {
    // Named ids are taken as given, without checking them against the listings; what can't be
    // retried shows up as a failed request and is skipped.
    ids = *named;
  } else {
    auto worth = failures_worth_retrying(*session, stop);
    if (!worth) return std::unexpected(std::move(worth.error()));
    ids = std::move(*worth);
  }
  Bulk bulk;
  bulk.remaining = keep_at_once(ids);
  // A failure is recorded and the loop goes on, so one bad id doesn't keep the rest from being
  // retried.
  for (const auto& id : ids) record(bulk, id, remote::send_retry_schedule(*session, id, stop));
  state.notify_changed({Topic::schedules});
  return bulk;
}

Result<Bulk> schedule_activities(AppState& state, const Activities& activities,
                                 const std::optional<plovern_core::schedules::Engage>& engage, bool settle,
                                 std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const auto* named = bulk::named_ids(activities);
  auto taken =
      named ? take_named(*session, *named, stop) : take_review(*session, review_importance(activities), stop);
  if (!taken) return std::unexpected(std::move(taken.error()));
  Bulk bulk;
  bulk.remaining = taken->remaining;
  // Unknown ids open the skipped list; cards passed over in the loop follow them in card order.
  bulk.skipped = std::move(taken->unknown);
  for (const auto& card : taken->cards) {
    const std::string& id = card.activity.id;
    // A given engagement goes to every card alike, so a card is passed over here only when none
    // was given and it has no written proposal.
    auto chosen = bulk::choose_engagement(card, engage);
    if (!chosen) {
      bulk.skipped.push_back({id, std::string(bulk::nothing_proposed)});
      continue;
    }
    auto scheduled = remote::send_schedule_engagement(*session, id, *chosen, false, stop);
    // Settled only once its scheduling went through, so an activity whose request failed stays
    // unsettled. The record below depends on the scheduling alone.
    if (scheduled && settle) (void)remote::send_settle_activity(*session, id, stop);
    record(bulk, id, scheduled);
  }
  // Both topics, since the loop may change the queue and, with settle, the activities too. It is
  // told once after the loop, whatever the single outcomes were.
  state.notify_changed({Topic::schedules, Topic::activities});
  return bulk;
}

Result<void> install_update(AppState& state, std::stop_token) {
  // updates may be null; that is answered with the same kind of sentence as a failed install, both
  // worded by describe_update.
  if (!state.updates) return std::unexpected(updates::describe_update(updates::UpdateError::off()));
  auto installed = state.updates->install_update_now();
  if (!installed) return std::unexpected(updates::describe_update(installed.error()));
  return {};
}

}  // namespace plovern_lib::state
