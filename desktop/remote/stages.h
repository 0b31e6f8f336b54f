/*
 * Declares the records and calls for a lead's marks and stage, and describes how each record
 * stands in JSON. The plain structs hold the data, a description for each ties its members to JSON
 * keys, and the codec declared after it is defined in the .cpp file. Stages are decided by the
 * server: the calls here send marks, rules and readings, and give back what it answers. Times are
 * 64-bit counts of milliseconds since 1970, and counts of leads are 32-bit unsigned.
 */
#pragma once

// A lead's marks set by hand, and the records of its stage: marks, moves,
// connections, readings an agent gives and the stage preview's counts.

#include <cstdint>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "ids/ids.h"
#include "json/describe.h"
#include "json/json.h"
#include "stages/connection.h"
#include "stages/mark.h"
#include "stages/reason.h"
#include "stages/rule.h"
#include "stages/stage.h"

namespace plovern_lib::remote::stages {

using plovern_core::ids::UserId;
using plovern_core::stages::connection::ConnectionSource;
using plovern_core::stages::connection::ConnectionState;
using plovern_core::stages::mark::Mark;
using plovern_core::stages::reason::Reason;
using plovern_core::stages::rule::StageRule;
using plovern_core::stages::stage::Stage;

// The default values here and in the records below serve structs built in code. In JSON the fields
// marked required must be present, so a missing one is an error and does not fall back to its
// default.
struct LeadMark {
  Mark mark = Mark::messaged;
  // An empty id in JSON is refused with "an id is never empty".
  UserId member_id;
  // Milliseconds of the present, about 1.79 million million, need far more than 32 bits, hence the
  // 64-bit type for times.
  std::int64_t created_at = 0;
  bool operator==(const LeadMark&) const = default;
};

// Moves are kept as a list in LeadStage::history, where each entry stands alone with its own time.
struct StageChange {
  // None when the lead had no stage before. In JSON both a missing key and null read as none.
  std::optional<Stage> from_stage;
  Stage to_stage = Stage::new_;
  std::int64_t changed_at = 0;
  bool operator==(const StageChange&) const = default;
};

// What the server holds for one pair of lead and member; a ConnectionReading is what is sent to
// it.
struct MemberConnection {
  UserId member_id;
  ConnectionState state = ConnectionState::not_connected;
  ConnectionSource source = ConnectionSource::page;
  // Differs from seen_at, which moves with a new reading while the state stays. With since
  // 1792000000000 and seen_at 1793000000000, the state had lasted 1000000000 ms, about 11.6 days,
  // when last read.
  std::int64_t since = 0;
  std::int64_t seen_at = 0;
  bool operator==(const MemberConnection&) const = default;
};

// Names the lead by its profile and no member, because it is about the LinkedIn account of the
// user who sends it. It also has no start time for the state, only the time of the reading.
struct ConnectionReading {
  std::string lead_url;
  ConnectionState state = ConnectionState::not_connected;
  ConnectionSource source = ConnectionSource::page;
  std::int64_t seen_at = 0;
  bool operator==(const ConnectionReading&) const = default;
};

// The same stage counted twice over the same leads, so the effect of a rule on it is proposed
// minus saved: 12 saved and 9 proposed means three fewer leads in that stage.
struct StageCount {
  Stage stage = Stage::new_;
  std::uint32_t saved = 0;
  // Counted by the settings sent to fetch_stage_preview, not by those in force.
  std::uint32_t proposed = 0;
  bool operator==(const StageCount&) const = default;
};

// A lead's stage as the server decides it, with why and since when.
struct LeadStage {
  Stage stage = Stage::new_;
  // Holds the data of the deciding rule, and which data depends on the rule: "untouched" has none,
  // "unanswered" has its comments and a time.
  Reason reason;
  // Comes from the server along with the reason; nothing here builds it or checks that the two
  // agree.
  std::string line;
  std::int64_t since = 0;
  // When the decision was made, not when the stage began: the same stage decided again gets a
  // newer time here while since can stay.
  std::int64_t computed_at = 0;
  std::vector<MemberConnection> connections;
  // Marks of several members may stand side by side, each with the member who set it.
  std::vector<LeadMark> marks;
  // Oldest first, so the latest move is at the back, not the front.
  std::vector<StageChange> history;
  bool operator==(const LeadStage&) const = default;
};

struct StagePreview {
  std::vector<StageCount> counts;
  bool operator==(const StagePreview&) const = default;
};

struct RecordedReadings {
  // Can be lower than the number of readings sent, as those of people who are not the org's leads
  // are not counted. A lower number is therefore not a failure.
  std::uint64_t recorded = 0;
  bool operator==(const RecordedReadings&) const = default;
};

// How many of the member's leads were in one stage when a span began (none
// for those without a stage then) and are in another, or the same, now.
struct StageMoveCount {
  // None is a group of its own, the leads that had no stage when the span began, and not an
  // unknown value.
  std::optional<Stage> from_stage;
  // May equal from_stage, for leads that stayed; adding up only the real moves means leaving those
  // entries out.
  Stage to_stage = Stage::new_;
  std::uint32_t leads = 0;
  bool operator==(const StageMoveCount&) const = default;
};

// How many of the org's leads one stage holds now, and how many of them the
// runs checked over the span.
struct StageCoverage {
  Stage stage = Stage::new_;
  std::uint32_t leads = 0;
  // A part of leads, not a number beside it: 40 leads with 31 checked leaves 9 that the runs did
  // not reach.
  std::uint32_t checked = 0;
  bool operator==(const StageCoverage&) const = default;
};

// PUT and DELETE /leads/{id}/marks/{mark}, each with the body {}.
Result<void> put_lead_mark(const cloud::OrgSession& session, const std::string& lead_id, Mark mark,
                           std::stop_token stop = {});
Result<void> delete_lead_mark(const cloud::OrgSession& session, const std::string& lead_id, Mark mark,
                              std::stop_token stop = {});

// One mark request per id (PUT or DELETE), sent through the fan-out. Every
// request is waited for; the first failure in the ids' order answers.
// `sent` tells whether any request went out. An id that cannot be a path
// segment fails it all with "no such lead" before anything is sent.
struct MarksSent {
  // True with a failed outcome means that some of the marks may have been changed, since the other
  // requests were waited for and may have succeeded. False means that none was.
  bool sent = false;
  // Success when default-made. Only one error fits, so later failures in the list are dropped.
  Result<void> outcome;
};
// One method and one mark hold for the whole list; setting some and removing others takes two
// calls.
MarksSent send_lead_marks(const cloud::OrgSession& session, cloud::Method method,
                          const std::vector<plovern_core::ids::LeadId>& lead_ids, Mark mark, std::stop_token stop = {});

// GET /leads/{id}/stage; "no such lead" for a 404 or an unusable id.
Result<LeadStage> fetch_lead_stage(const cloud::OrgSession& session, std::string_view lead_id,
                                   std::stop_token stop = {});
// POST /stages/preview with {"stageRule": rule}.
Result<StagePreview> fetch_stage_preview(const cloud::OrgSession& session, const StageRule& rule,
                                         std::stop_token stop = {});
// POST /leads/connections with {"readings": [...]}: how many were of leads.
Result<std::uint64_t> post_connection_readings(const cloud::OrgSession& session,
                                               std::span<const ConnectionReading> readings,
                                               std::stop_token stop = {});

// An agent's list of readings; the first that does not fit fails it all.
Result<std::vector<ConnectionReading>> read_connection_readings(const plovern_core::json::Json& value);

}  // namespace plovern_lib::remote::stages

namespace plovern_core::json {
// A specialisation has to be declared before its first use, so the descriptions of marks, moves
// and connections stand above that of LeadStage, which contains them.
template <>
inline constexpr auto description<plovern_lib::remote::stages::LeadMark> = [] {
  using T = plovern_lib::remote::stages::LeadMark;
  return record<T>("plovern_lib::remote::stages::LeadMark", open, "A member's mark on a lead.",
                   field("mark", &T::mark, required),
                   field("memberId", &T::member_id, required, "The member who set it."),
                   field("createdAt", &T::created_at, required, "When, in milliseconds since 1970."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::LeadMark);
template <>
inline constexpr auto description<plovern_lib::remote::stages::StageChange> = [] {
  using T = plovern_lib::remote::stages::StageChange;
  // The one optional field here matches the std::optional member; the rest must be in the JSON.
  return record<T>("plovern_lib::remote::stages::StageChange", open,
                   "One move of a lead from one stage to another.",
                   field("fromStage", &T::from_stage, optional, "The stage it left; null for its first."),
                   field("toStage", &T::to_stage, required),
                   field("changedAt", &T::changed_at, required, "When, in milliseconds since 1970."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::StageChange);
template <>
inline constexpr auto description<plovern_lib::remote::stages::MemberConnection> = [] {
  using T = plovern_lib::remote::stages::MemberConnection;
  return record<T>(
      "plovern_lib::remote::stages::MemberConnection", open,
      "A lead's connection with one member's LinkedIn account, as last read.",
      field("memberId", &T::member_id, required), field("state", &T::state, required),
      field("source", &T::source, required),
      field("since", &T::since, required,
            "Since when it has been in this state, in milliseconds since 1970."),
      field("seenAt", &T::seen_at, required, "When it was last read, in milliseconds since 1970."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::MemberConnection);
// clang-format off
template <>
inline constexpr auto description<plovern_lib::remote::stages::ConnectionReading> = [] {
  using T = plovern_lib::remote::stages::ConnectionReading;
  // The only closed record here: it is written by agents and the extension, while the open ones
  // are the server's answers, where unknown keys are skipped so that the server can add to them.
  return record<T>("plovern_lib::remote::stages::ConnectionReading", closed.no_array_form(),
      "A reading of how a lead stands to the user's LinkedIn account, as the extension read it from\n"
      "the lead's profile, the user set it, or Claude recorded it when the user said so.\n\n"
      "```json\n"
      "{ \"leadUrl\": \"https://www.linkedin.com/in/maya-thornton/\", \"state\": \"invited\", \"source\": \"page\",\n"
      "  \"seenAt\": 1795348800000 }\n"
      "```",
      field("leadUrl", &T::lead_url, required, "The lead's LinkedIn profile, in any form."),
      field("state", &T::state, required,
            "`connected` (1st degree), `invited` (the user's invitation pending) or `not-connected`."),
      field("source", &T::source, required,
            "`page` (read from the lead's profile), `manual` (the user set it) or `claude` (the user\n"
            "told Claude)."),
      field("seenAt", &T::seen_at, required, "When it was read, in milliseconds since 1970."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::ConnectionReading);
// clang-format on
template <>
inline constexpr auto description<plovern_lib::remote::stages::StageCount> = [] {
  using T = plovern_lib::remote::stages::StageCount;
  // Being open holds at each level: an extra key inside one count is skipped just as one beside
  // the list is.
  return record<T>("plovern_lib::remote::stages::StageCount", open,
                   "How many of the org's leads one stage holds, by the saved stage settings and by others.",
                   field("stage", &T::stage, required), field("saved", &T::saved, required),
                   field("proposed", &T::proposed, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::StageCount);
template <>
inline constexpr auto description<plovern_lib::remote::stages::LeadStage> = [] {
  using T = plovern_lib::remote::stages::LeadStage;
  // The fields are written in the order they have here, whatever order they were read in. Moving
  // one changes the written text, which a test compares with a stored file.
  return record<T>(
      "plovern_lib::remote::stages::LeadStage", open,
      "A lead's stage, as the API answers it (`GET /leads/<id>/stage`): why, in one line, since when,\n"
      "each member's connection with it, the marks on it and its moves between stages.",
      field("stage", &T::stage, required),
      field("reason", &T::reason, required, "Which part of the rule decided it, with the counts and times it decided by."),
      field("line", &T::line, required,
            "The reason in one line: \"Replied once and reacted once after 2 comments in 30 days\"."),
      field("since", &T::since, required, "When the lead entered this stage, in milliseconds since 1970."),
      field("computedAt", &T::computed_at, required, "When the stage was last decided, in milliseconds since 1970."),
      field("connections", &T::connections, required,
            "How the lead stands to each member's LinkedIn account it was read for, the most recently\n"
            "read first; only its owner's counts for its stage."),
      field("marks", &T::marks, required),
      field("history", &T::history, required, "Its moves between stages, the oldest first."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::LeadStage);
template <>
inline constexpr auto description<plovern_lib::remote::stages::StagePreview> = [] {
  using T = plovern_lib::remote::stages::StagePreview;
  // Open, so anything the server sends beside the counts is skipped. An empty list is accepted; a
  // missing one is an error.
  return record<T>("plovern_lib::remote::stages::StagePreview", open,
                   "What other stage settings would do (`POST /stages/preview`): one count for every stage, in\n"
                   "the cycle's order.",
                   field("counts", &T::counts, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::StagePreview);
template <>
inline constexpr auto description<plovern_lib::remote::stages::RecordedReadings> = [] {
  using T = plovern_lib::remote::stages::RecordedReadings;
  // Required, so an answer without the number is an error and is not taken for zero readings.
  return record<T>("plovern_lib::remote::stages::RecordedReadings", open,
                   "How many readings were of the org's leads, as record_connections returns it.",
                   field("recorded", &T::recorded, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::RecordedReadings);
// clang-format off
template <>
inline constexpr auto description<plovern_lib::remote::stages::StageMoveCount> = [] {
  using T = plovern_lib::remote::stages::StageMoveCount;
  // Only fromStage may be missing; without leads or toStage an entry is refused.
  return record<T>("plovern_lib::remote::stages::StageMoveCount", open,
      "How many of the member's leads were in one stage when a period began and are in another (or\n"
      "the same) now (`GET /analytics/engagement`'s `stageMoves`): one band of Analytics' stage flow.\n"
      "For example, `{ fromStage: \"warming\", toStage: \"warm\", leads: 4 }`; `fromStage` null for\n"
      "leads with no stage yet then.",
      field("fromStage", &T::from_stage, optional), field("toStage", &T::to_stage, required),
      field("leads", &T::leads, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::StageMoveCount);
template <>
inline constexpr auto description<plovern_lib::remote::stages::StageCoverage> = [] {
  using T = plovern_lib::remote::stages::StageCoverage;
  // Both numbers are required, so a stage with nothing checked has to say 0.
  return record<T>("plovern_lib::remote::stages::StageCoverage", open,
      "How many of the org's leads one stage holds now, and how many of them the runs checked over\n"
      "the coverage's days (`GET /analytics/coverage`'s `stages`): how far the budget reaches each\n"
      "stage. For example, `{ stage: \"warm\", leads: 40, checked: 31 }`.",
      field("stage", &T::stage, required), field("leads", &T::leads, required),
      field("checked", &T::checked, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::stages::StageCoverage);
// clang-format on
}  // namespace plovern_core::json
