#pragma once

// Actions on many activities, schedules or proposals at once, and what they
// did. Those the server does on a whole selection in one statement answer a
// count (`Many`); those done item by item, one request each, take at most
// `at_once` items a call and answer the ids (`Bulk`).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "activities/activity_kinds.h"
#include "desktop/cloud/topics.h"
#include "desktop/models/activity_card.h"
#include "desktop/remote/bulk.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "schedules/engage.h"

namespace plovern_lib {
class AppState;
namespace schedule {
class Zone;
}
namespace state {
namespace bulk {

// The most items an item-by-item action takes in one call.
inline constexpr std::size_t at_once = 100;

// An item named by id that the action passed over, and why.
struct Skipped {
  std::string id;
  std::string reason;
  bool operator==(const Skipped&) const = default;
};

// A count rather than the ids, since "all" may take thousands.
struct Many {
  std::uint64_t done = 0;
  std::vector<Skipped> skipped;
  bool operator==(const Many&) const = default;
};

// What an item-by-item action did; `remaining` counts what the selection
// held past the first at_once.
struct Bulk {
  std::vector<std::string> done;
  std::vector<Skipped> skipped;
  std::uint64_t remaining = 0;
  bool operator==(const Bulk&) const = default;
};

// The "all" form of a selector: every item the action applies to.
struct All {
  bool operator==(const All&) const = default;
};

struct ActivityIds {
  std::vector<std::string> activity_ids;
  bool operator==(const ActivityIds&) const = default;
};
// Those waiting for review at one importance; none for all of them.
struct Review {
  std::optional<plovern_core::activities::Importance> importance;
  bool operator==(const Review&) const = default;
};
struct Activities : std::variant<ActivityIds, Review> {
  using variant::variant;
};

struct ScheduleIds {
  std::vector<std::string> schedule_ids;
  bool operator==(const ScheduleIds&) const = default;
};
struct Schedules : std::variant<ScheduleIds, All> {
  using variant::variant;
};

struct ProposalIds {
  std::vector<std::string> proposal_ids;
  bool operator==(const ProposalIds&) const = default;
};
struct Proposals : std::variant<ProposalIds, All> {
  using variant::variant;
};

// The ids a selector names; none for a set the server or the action
// resolves.
const std::vector<std::string>* named_ids(const Activities& selection);
const std::vector<std::string>* named_ids(const Schedules& selection);
const std::vector<std::string>* named_ids(const Proposals& selection);

// What an action on a whole selection did: without named ids every reported
// id counts; with them each distinct named id counts once, at its first
// place, in `done` when reported and else skipped with `reason`. Reported
// ids not named add nothing.
Many reckon_many(const std::vector<std::string>* named, const std::vector<std::string>& reported,
                 std::string_view reason);

// Ends an action whose selection went in batches: a failure answers its
// sentence, followed by how many the earlier requests changed ("(3 settled
// before that stay settled.)") when they changed any, and tells nothing; a
// success tells the window of `topic` and reckons the Many.
Result<Many> finish_batched(AppState& state, remote::Batched sent, const std::vector<std::string>* named,
                            std::string_view reason, std::string_view verb, cloud::Topic topic);

// The engagement a card gets: `given` when there is one; else what its
// written proposal suggests (none for a proposal not written, or none).
std::optional<plovern_core::schedules::Engage> choose_engagement(
    const models::activities::ActivityCard& card,
    const std::optional<plovern_core::schedules::Engage>& given);

inline constexpr std::string_view not_unsettled =
    "It is not one of your unsettled activities: unknown, another member's, or settled already.";
inline constexpr std::string_view not_in_review =
    "It is not one of your activities in review: unknown, another member's, settled, deleted or archived "
    "already.";
inline constexpr std::string_view not_waiting_schedule =
    "It is not one of your schedules still waiting: unknown, being sent, or finished already.";
inline constexpr std::string_view no_such_activity = "there is no activity with this id";
inline constexpr std::string_view nothing_proposed = "Claude has proposed nothing for it yet";

}  // namespace bulk

Result<bulk::Many> settle_activities(AppState& state, const bulk::Activities& activities,
                                     std::stop_token stop = {});
// Until the coming local midnight, worked out before the session is looked
// at, from the state's clock and the computer's zone.
Result<bulk::Many> snooze_activities(AppState& state, const bulk::Activities& activities,
                                     std::stop_token stop = {});
Result<bulk::Many> snooze_activities_at(AppState& state, const bulk::Activities& activities,
                                        std::int64_t now_ms, const schedule::Zone& zone,
                                        std::stop_token stop = {});
Result<bulk::Many> archive_activities(AppState& state, const bulk::Activities& activities,
                                      std::stop_token stop = {});
Result<bulk::Many> cancel_schedules(AppState& state, const bulk::Schedules& schedules,
                                    std::stop_token stop = {});
// The window's cancel_proposals reads the same selector.
Result<bulk::Many> cancel_proposals(AppState& state, const bulk::Proposals& proposals,
                                    std::stop_token stop = {});
// "all": the latest failure of each part not waiting to go out again, from
// the three listings read together. One retry after another, at most
// at_once; a failed one is skipped with its sentence.
Result<bulk::Bulk> retry_schedules(AppState& state, const bulk::Schedules& schedules,
                                   std::stop_token stop = {});
// Each card taken gets `engage`, or what its proposal suggests, in the
// queue; with `settle` one scheduled is settled too (a failed settle
// ignored).
Result<bulk::Bulk> schedule_activities(AppState& state, const bulk::Activities& activities,
                                       const std::optional<plovern_core::schedules::Engage>& engage,
                                       bool settle, std::stop_token stop = {});

// Installs the waiting (or newly downloaded) version now and asks for the
// restart; a development copy refuses.
Result<void> install_update(AppState& state, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::bulk::Skipped> = [] {
  using T = plovern_lib::state::bulk::Skipped;
  return record<T>("plovern_lib::state::bulk::Skipped", open,
                   "An item a bulk action passed over, and why, in words for the user: \"All of it is "
                   "scheduled\nalready.\"",
                   field("id", &T::id, required), field("reason", &T::reason, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Skipped);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Many> = [] {
  using T = plovern_lib::state::bulk::Many;
  return record<T>(
      "plovern_lib::state::bulk::Many", open,
      "What an action the API does on many at once, in one statement (settling, snoozing,\ncancelling), did: "
      "how many it acted on, and, of those named by id, those it passed over,\nwith why. A count rather than "
      "the ids, as \"settle all\" may take thousands, too many for a\nchat's answer to hold.\n\n```json\n"
      "{ \"done\": 2357, \"skipped\": [] }\n```",
      field("done", &T::done, required, usize), field("skipped", &T::skipped, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Many);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Bulk> = [] {
  using T = plovern_lib::state::bulk::Bulk;
  return record<T>(
      "plovern_lib::state::bulk::Bulk", open,
      "What a bulk action did: the ids it acted on, in order; those it passed over, with why; and\nhow many "
      "more it would have taken past [`AT_ONCE`], for another call (0 when it took all).",
      field("done", &T::done, required), field("skipped", &T::skipped, required),
      field("remaining", &T::remaining, required, usize));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Bulk);

template <>
inline constexpr auto description<plovern_lib::state::bulk::ActivityIds> = [] {
  using T = plovern_lib::state::bulk::ActivityIds;
  return record<T>("plovern_lib::state::bulk::ActivityIds", open, "",
                   field("activityIds", &T::activity_ids, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::ActivityIds);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Review> = [] {
  using T = plovern_lib::state::bulk::Review;
  return record<T>("plovern_lib::state::bulk::Review", open, "",
                   field("importance", &T::importance, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Review);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Activities> = [] {
  namespace b = plovern_lib::state::bulk;
  return tagged_union<b::Activities>(
      "plovern_lib::state::bulk::Activities", "from", open,
      "Which activities a bulk action takes. In JSON:\n\n```json\n"
      "{ \"from\": \"ids\", \"activityIds\": [\"a1\", \"a2\"] }\n"
      "{ \"from\": \"review\", \"importance\": \"low\" }\n"
      "{ \"from\": \"review\", \"importance\": null }\n```",
      variant<b::ActivityIds>("ids",
                              "These activities, by their ids from review or get_activity, in this order."),
      variant<b::Review>(
          "review",
          "Those waiting for the user's review, in its order (the most important first): only "
          "those\nof one importance (\"high\", \"medium\" with those not ranked yet, or \"low\"), "
          "or all of them\nwith null."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Activities);
template <>
inline constexpr auto description<plovern_lib::state::bulk::ScheduleIds> = [] {
  using T = plovern_lib::state::bulk::ScheduleIds;
  return record<T>("plovern_lib::state::bulk::ScheduleIds", open, "",
                   field("scheduleIds", &T::schedule_ids, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::ScheduleIds);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Schedules> = [] {
  namespace b = plovern_lib::state::bulk;
  return tagged_union<b::Schedules>(
      "plovern_lib::state::bulk::Schedules", "from", open,
      "Which of the user's schedules a bulk action takes. In JSON:\n\n```json\n"
      "{ \"from\": \"ids\", \"scheduleIds\": [\"s1\", \"s2\"] }\n{ \"from\": \"all\" }\n```",
      variant<b::ScheduleIds>("ids",
                              "These schedules, by their ids from list_schedules or review, in this order."),
      unit<b::All>(
          "all",
          "Every one the action applies to: those waiting in the queue to cancel, those that failed\n"
          "(and are not waiting again) to retry."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Schedules);
template <>
inline constexpr auto description<plovern_lib::state::bulk::ProposalIds> = [] {
  using T = plovern_lib::state::bulk::ProposalIds;
  return record<T>("plovern_lib::state::bulk::ProposalIds", open, "",
                   field("proposalIds", &T::proposal_ids, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::ProposalIds);
template <>
inline constexpr auto description<plovern_lib::state::bulk::Proposals> = [] {
  namespace b = plovern_lib::state::bulk;
  return tagged_union<b::Proposals>(
      "plovern_lib::state::bulk::Proposals", "from", open,
      "Which of the user's proposals a bulk action takes. In JSON:\n\n```json\n"
      "{ \"from\": \"ids\", \"proposalIds\": [\"p1\", \"p2\"] }\n{ \"from\": \"all\" }\n```",
      variant<b::ProposalIds>("ids",
                              "These proposals, by their ids from list_proposals or review, in this order."),
      unit<b::All>("all", "Every one waiting to be written or being written."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::bulk::Proposals);
}  // namespace plovern_core::json
