/*
 * Pairs each record with a `description` that ties its JSON keys to its members, and declares the
 * codec that goes with it. Arguments are read into these records before a handler in visits.cpp
 * runs, so a handler meets typed values; the answer goes back the same way. A member added to a
 * struct also needs its field in the description.
 */
#pragma once

// The argument and answer records of the visit tools. The argument records
// refuse other keys.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/remote/visits.h"
#include "json/describe.h"
#include "visits/member.h"

namespace plovern_lib::mcp {

// The list's length is not bounded by the type: record_visits compares it with visits_per_call.
struct VisitsArgs {
  std::vector<remote::visits::SentVisit> visits;
  bool operator==(const VisitsArgs&) const = default;
};

struct MemberArgs {
  std::string member_id;
  bool operator==(const MemberArgs&) const = default;
};

// Empty both when the key is left out and when it is null, so `{}` also forgets the plan.
struct LinkedinPlanArgs {
  std::optional<plovern_core::visits::LinkedinPlan> plan;
  bool operator==(const LinkedinPlanArgs&) const = default;
};

// Counts new visits only, so it can be lower than the number sent.
struct RecordedVisits {
  std::uint64_t recorded = 0;
  bool operator==(const RecordedVisits&) const = default;
};

// How many visits one call of record_visits takes at most.
inline constexpr std::size_t visits_per_call = 500;

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::VisitsArgs> = [] {
  using T = plovern_lib::mcp::VisitsArgs;
  // The 500 in the field's text is written out by hand and has to change together with
  // visits_per_call.
  return record<T>("plovern_lib::mcp::visits::VisitsArgs", closed, "",
                   field("visits", &T::visits, required, "The visits to record, at most 500 at once."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::VisitsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::MemberArgs> = [] {
  using T = plovern_lib::mcp::MemberArgs;
  return record<T>("plovern_lib::mcp::visits::MemberArgs", closed, "",
                   field("memberId", &T::member_id, required, "The member's user id, as list_org_members gives it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::MemberArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::LinkedinPlanArgs> = [] {
  using T = plovern_lib::mcp::LinkedinPlanArgs;
  return record<T>("plovern_lib::mcp::visits::LinkedinPlanArgs", closed, "",
                   field("plan", &T::plan, optional,
                         "The user's LinkedIn subscription; null forgets it, which weighs them as `free`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::LinkedinPlanArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::RecordedVisits> = [] {
  using T = plovern_lib::mcp::RecordedVisits;
  // Open, where the argument records are closed: an answer is not held to its listed keys.
  return record<T>("plovern_lib::mcp::visits::RecordedVisits", open,
                   "How many of the visits sent were new, as record_visits returns it.",
                   field("recorded", &T::recorded, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::RecordedVisits);
}  // namespace plovern_core::json
