/*
 * Gives the bulk tools the shape of their JSON arguments and the prose published with them. Each
 * record wraps a selector from state/bulk.h under one required key, and its `description` ties
 * every member to a key, a required or optional mark and a text. The same description serves
 * reading a call and listing the tool's input schema, so the two change together. A record has to
 * be complete, and the texts it uses declared, before its description; the codec is declared last
 * and defined in bulk.cpp, where the tool table binds records, tool texts and operations.
 */
#pragma once

// The argument records and texts of the tools that act on many activities,
// schedules or proposals at once.

#include <optional>
#include <string_view>

#include "desktop/state/bulk.h"
#include "json/describe.h"
#include "schedules/engage.h"

namespace plovern_lib::mcp {

// Each refuses other keys; the selector inside ignores them.
struct ActivitiesArgs {
  // Either a list of ids or the activities waiting for review. With `review`, leaving `importance`
  // out reads the same as null: all of them.
  state::bulk::Activities activities;
  bool operator==(const ActivitiesArgs&) const = default;
};
// A record of its own, since scheduling is the one bulk action on activities that needs more than
// the selector.
struct ScheduleActivitiesArgs {
  state::bulk::Activities activities;
  // Empty both when the key is left out and when it is null. When given it must be whole:
  // `{"reaction":"like"}` alone is refused for want of `repost`.
  std::optional<plovern_core::schedules::Engage> engage;
  // The default serves C++ code that builds the record. In JSON the key is required, so a call
  // without `settle` is refused instead of read as false.
  bool settle = false;
  bool operator==(const ScheduleActivitiesArgs&) const = default;
};
// Shared by cancel_schedules and retry_schedules. `all` depends on the tool: those waiting in the
// queue for the one, those that failed for the other.
struct SchedulesBulkArgs {
  state::bulk::Schedules schedules;
  bool operator==(const SchedulesBulkArgs&) const = default;
};
struct ProposalsBulkArgs {
  state::bulk::Proposals proposals;
  bool operator==(const ProposalsBulkArgs&) const = default;
};

namespace texts {
// clang-format off
inline constexpr const char* activities_arg = "Which activities: `{ \"from\": \"review\", \"importance\": \"low\" }` for those waiting for review\nat one importance (null for all of them), or `{ \"from\": \"ids\", \"activityIds\": [\"…\"] }`.";
// Null here is the empty optional of ScheduleActivitiesArgs, so this text has to keep saying what
// an empty `engage` leads to.
inline constexpr const char* engage_arg = "What to send to every one of them, e.g. `{ \"reaction\": \"like\", \"repost\": false,\n\"comment\": null }` to only like them all; null to send each what you suggested for it\n(its suggested reaction, then the repost or your pick of a comment, as its proposal says).";
inline constexpr const char* settle_arg = "True to also settle each one scheduled, so it leaves the review; false to leave them in\nit.";
// Published as the key's description in the input schema. The AsListed test compares it to the
// letter, line break included, so an edit here needs the same edit there.
inline constexpr const char* schedules_arg = "Which schedules: `{ \"from\": \"all\" }` for every one the tool applies to, or\n`{ \"from\": \"ids\", \"scheduleIds\": [\"…\"] }`.";
inline constexpr const char* proposals_arg = "Which proposals: `{ \"from\": \"all\" }` for every one waiting to be written or being\nwritten, or `{ \"from\": \"ids\", \"proposalIds\": [\"…\"] }`.";

// The tool descriptions handed to the table in bulk.cpp. Their wording follows the result type:
// for a Many, `done` is a count and there is no `remaining`; for a Bulk, `done` lists ids and
// `remaining` tells the caller whether to call again. A tool that changes its result type needs
// its text changed too.
inline constexpr std::string_view settle_activities = R"--(Settles many lead activities at once, as settle_activity does one: those waiting for review at one importance (or all of them), or those named by id (on any shelf); each leaves the review, and what is still scheduled for it goes out all the same. All of them in one call, however many (thousands included): never call it again for the same ones. Returns how many were settled (`done`, a count) and, of those named by id, those `skipped` with why. Only when the user asks.)--";
inline constexpr std::string_view snooze_activities = R"--(Snoozes many lead activities at once out of the review until tomorrow, as snooze_activity does one: those waiting for review at one importance (or all of them), or those named by id. All of them in one call, however many (thousands included): never call it again for the same ones. Returns how many were snoozed (`done`, a count) and, of those named by id, those `skipped` with why. Only when the user asks.)--";
inline constexpr std::string_view archive_activities = R"--(Archives many lead activities at once out of the review, onto the Archived shelf until unarchived or deleted, as archive_activity does one: those waiting for review at one importance (or all of them), or those named by id. All of them in one call, however many (thousands included): never call it again for the same ones, and never archive_activity them one by one. Returns how many were archived (`done`, a count) and, of those named by id, those `skipped` with why (another member's, settled, deleted or archived already). Only when the user asks.)--";
inline constexpr std::string_view schedule_activities = R"--(Schedules many lead activities at once in the paced queue, as schedule_engagement does one: those waiting for review at one importance (or all of them), or those named by id. Each gets `engage` if given (e.g. only a like for all), else what you suggested for it (its suggested reaction, then the repost or your pick of a comment). With `settle` true, each one scheduled also leaves the review. Taken from the review, an activity with something scheduled or sent already is left out. Acts on at most 100 per call: `remaining` says how many more there are, to call again for. Returns the ids `done` and those `skipped` with why (Claude proposed nothing yet, scheduling off, all of it scheduled already). Use it whenever the user asks to schedule several or all of something; only what the user asks for.)--";
// A raw string lets the quotes of the sample selector stand without escapes.
inline constexpr std::string_view cancel_schedules = R"--(Cancels many schedules still waiting at once, as cancel_schedule does one: every one in the queue (`{ "from": "all" }`), or those named by id (list_schedules); none of them goes out. All of them in one call, however many: never call it again for the same ones. Returns how many were cancelled (`done`, a count) and, of those named by id, those `skipped` with why (being sent, or finished). Only when the user asks.)--";
inline constexpr std::string_view retry_schedules = R"--(Sends many failed schedules again at once, as retry_schedule does one, each due now and paced as everything is: every failure worth retrying (`{ "from": "all" }`: the latest failure of each part not waiting to go out again), or those named by id (list_schedules with 'failed'). At most 100 per call: `remaining` says how many more there are, to call again for. Returns the ids `done` and those `skipped` with why. Only when the user asks.)--";
inline constexpr std::string_view cancel_proposals = R"--(Cancels many proposals not written yet at once: every one waiting to be written or being written (`{ "from": "all" }`), or those named by id (list_proposals with 'writing'); none of them is written, and one being written stops. All of them in one call, however many: never call it again for the same ones. Returns how many were cancelled (`done`, a count) and, of those named by id, those `skipped` with why (written, failed, or cancelled already). retry_proposal writes a cancelled one again. Only when the user asks.)--";
// clang-format on
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
// The specialization has to be in the namespace of the primary template and be seen before
// anything uses the description of this type. The lambda is called on the spot, so the constant
// holds the finished record, not a function.
template <>
inline constexpr auto description<plovern_lib::mcp::ActivitiesArgs> = [] {
  using T = plovern_lib::mcp::ActivitiesArgs;
  // `closed` makes a stray key an error: `{"activities":{"from":"review"},"x":1}` is refused with
  // "unknown field `x`, expected `activities`". It also shows in the schema as
  // `additionalProperties: false`.
  return record<T>("plovern_lib::mcp::ActivitiesArgs", closed, "",
                   field("activities", &T::activities, required, plovern_lib::mcp::texts::activities_arg));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ActivitiesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ScheduleActivitiesArgs> = [] {
  using T = plovern_lib::mcp::ScheduleActivitiesArgs;
  namespace texts = plovern_lib::mcp::texts;
  // `engage` is optional and may be left out; the other two are required. The selector reuses the
  // text of ActivitiesArgs, so both read alike to the caller.
  return record<T>("plovern_lib::mcp::ScheduleActivitiesArgs", closed, "",
                   field("activities", &T::activities, required, texts::activities_arg),
                   field("engage", &T::engage, optional, texts::engage_arg),
                   field("settle", &T::settle, required, texts::settle_arg));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ScheduleActivitiesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::SchedulesBulkArgs> = [] {
  using T = plovern_lib::mcp::SchedulesBulkArgs;
  // The key is a string apart from the member pointer: renaming the member leaves the JSON as it
  // is, while changing the string changes what callers must send.
  return record<T>("plovern_lib::mcp::SchedulesBulkArgs", closed, "",
                   field("schedules", &T::schedules, required, plovern_lib::mcp::texts::schedules_arg));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::SchedulesBulkArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ProposalsBulkArgs> = [] {
  using T = plovern_lib::mcp::ProposalsBulkArgs;
  // The selector's own keys, such as `proposalIds`, are described with the selector and not here;
  // this record adds just the outer `proposals` key.
  return record<T>("plovern_lib::mcp::ProposalsBulkArgs", closed, "",
                   field("proposals", &T::proposals, required, plovern_lib::mcp::texts::proposals_arg));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ProposalsBulkArgs);
}  // namespace plovern_core::json
