/*
 * Builds the one record a member's visit summary travels in, out of the count records of counts.h
 * plus plan, limits and levels. Its description names the nested types' members, and their own
 * descriptions take over from there. The marks on the fields decide what may be missing: no plan
 * reads as none, no engagements read as zeros, and any other missing top-level key fails the read.
 * No value is checked against another, so levels that disagree with the counts pass as sent.
 */
#pragma once

// A member's visit summary as the server computes it: profiles viewed per
// period, the limits their LinkedIn plan sets, how near each period stands,
// and the breakdowns. The application passes it on unchanged.

#include <cstdint>
#include <optional>
#include <vector>

#include "json/describe.h"
#include "visits/counts.h"

namespace plovern_core::visits {

// The member's LinkedIn subscription as they picked it; none weighs as `free`.
enum class LinkedinPlan { free, premium, sales_navigator };
// Where one period's count stands against its limit, from the mildest.
enum class Level { calm, near, over };

struct ProfileCounts {
  SourceCounts day;
  SourceCounts week;
  SourceCounts month;
  bool operator==(const ProfileCounts&) const = default;
};

// Null for a period that never warns.
struct VisitLimits {
  // Empty and zero differ: null or a missing key gives an empty limit, while `0` reads as a limit
  // of zero. The rule of 1 upwards is stated in the description and not enforced by the reader.
  std::optional<std::uint32_t> day;
  std::optional<std::uint32_t> week;
  std::optional<std::uint32_t> month;
  bool operator==(const VisitLimits&) const = default;
};

// As the server sends them: `worst` is not recomputed here.
struct VisitLevels {
  Level day = Level::calm;
  Level week = Level::calm;
  Level month = Level::calm;
  // May differ from the gravest of the three above: all `calm` with a `worst` of `over` is read
  // and kept as it is.
  Level worst = Level::calm;
  bool operator==(const VisitLevels&) const = default;
};

struct MemberVisits {
  // Empty stays apart from `free`, so a member who picked nothing can still be told from one who
  // picked the free plan after the record is written again.
  std::optional<LinkedinPlan> plan;
  ProfileCounts profiles;
  VisitLimits limits;
  VisitLevels levels;
  // Visits of kind `profile` are in these rows too, so adding them to `profiles` would count them
  // twice.
  std::vector<VisitCountsOfKind> by_kind;
  // The order is the sender's; nothing here sorts or checks it. The list can be empty, so taking
  // the last entry as today needs a check first.
  std::vector<DayProfileCounts> days;
  EngagementCounts engagements;
  bool operator==(const MemberVisits&) const = default;
};

}  // namespace plovern_core::visits

namespace plovern_core::json {
// An enumerator can't contain the hyphen of "sales-navigator", so the JSON word and the C++ name
// differ. Case counts as well: "Premium" is refused.
template <>
inline constexpr auto description<visits::LinkedinPlan> = enumeration<visits::LinkedinPlan>(
    "plovern_core::visits::LinkedinPlan", value(visits::LinkedinPlan::free, "free"),
    value(visits::LinkedinPlan::premium, "premium"), value(visits::LinkedinPlan::sales_navigator, "sales-navigator"));
PLOVERN_JSON_CODEC_DECLARE(visits::LinkedinPlan);
template <>
inline constexpr auto description<visits::Level> =
    enumeration<visits::Level>("plovern_core::visits::Level", value(visits::Level::calm, "calm"),
                               value(visits::Level::near, "near"), value(visits::Level::over, "over"));
PLOVERN_JSON_CODEC_DECLARE(visits::Level);

template <>
inline constexpr auto description<visits::ProfileCounts> = record<visits::ProfileCounts>(
    "plovern_core::visits::ProfileCounts", open, "How many profiles were viewed in each period, from each source.",
    field("day", &visits::ProfileCounts::day, required), field("week", &visits::ProfileCounts::week, required),
    field("month", &visits::ProfileCounts::month, required));
PLOVERN_JSON_CODEC_DECLARE(visits::ProfileCounts);

// `closed` refuses keys it doesn't know, unlike the other records. A misspelt limit would
// otherwise look like a missing one, which means no warning; so a key such as `year` fails the
// read instead of being dropped.
template <>
inline constexpr auto description<visits::VisitLimits> = record<visits::VisitLimits>(
    "plovern_core::visits::VisitLimits", closed,
    "The most profiles a member may view in each period before Plovern warns them.\n\n"
    "Each limit is a whole number from 1 upwards, with no ceiling, even past the plan's daily\n"
    "estimate. A period with no limit (`null` in JSON) never warns. In JSON, a Premium member's\n"
    "limits with no monthly warning look like this:\n\n"
    "```json\n"
    "{ \"day\": 200, \"week\": 1000, \"month\": null }\n"
    "```",
    field("day", &visits::VisitLimits::day, optional, "The most profiles in the last 24 hours, or null for no warning."),
    field("week", &visits::VisitLimits::week, optional, "The most profiles in the last 7 days, or null for no warning."),
    field("month", &visits::VisitLimits::month, optional,
          "The most profiles in the last 30 days, or null for no warning."));
PLOVERN_JSON_CODEC_DECLARE(visits::VisitLimits);

template <>
inline constexpr auto description<visits::VisitLevels> = record<visits::VisitLevels>(
    "plovern_core::visits::VisitLevels", open,
    "Where each period's count stands against its limit, and the worst of the three, which\n"
    "decides the colour of the side panel's ring.",
    field("day", &visits::VisitLevels::day, required), field("week", &visits::VisitLevels::week, required),
    field("month", &visits::VisitLevels::month, required), field("worst", &visits::VisitLevels::worst, required));
PLOVERN_JSON_CODEC_DECLARE(visits::VisitLevels);

// `optional` and `defaulted` fields are written even when they were absent on reading, as null and
// as zeros. The keys come out in the order of the fields, with `plan` first.
template <>
inline constexpr auto description<visits::MemberVisits> = record<visits::MemberVisits>(
    "plovern_core::visits::MemberVisits", open,
    "A member's visits, as the API answers them (`GET …/me/visits`, `GET …/members/<user>/visits`)\n"
    "and the app passes them on to its window and to Claude.\n\n"
    "```json\n"
    "{ \"plan\": \"premium\",\n"
    "  \"profiles\": { \"day\": { \"plovern\": 90, \"own\": 44 }, \"week\": { … }, \"month\": { … } },\n"
    "  \"limits\": { \"day\": 200, \"week\": 1000, \"month\": 3400 },\n"
    "  \"levels\": { \"day\": \"near\", \"week\": \"calm\", \"month\": \"calm\", \"worst\": \"near\" },\n"
    "  \"byKind\": [{ \"source\": \"own\", \"kind\": \"search\", \"day\": 12, \"week\": 40, \"month\": 90 }],\n"
    "  \"days\": [{ \"date\": \"2026-10-24\", \"plovern\": 0, \"own\": 3 }, …],\n"
    "  \"engagements\": { \"day\": { \"comments\": 4, \"reactions\": 12 }, \"week\": { … }, \"month\": { … } } }\n"
    "```",
    field("plan", &visits::MemberVisits::plan, optional,
          "The plan they picked; null weighs them against `free`'s limits."),
    field("profiles", &visits::MemberVisits::profiles, required),
    field("limits", &visits::MemberVisits::limits, required),
    field("levels", &visits::MemberVisits::levels, required),
    field("byKind", &visits::MemberVisits::by_kind, required,
          "Every kind's counts, profiles included, for the breakdown."),
    field("days", &visits::MemberVisits::days, required, "The last 30 days, oldest first, today last."),
    field("engagements", &visits::MemberVisits::engagements, defaulted,
          "The comments and reactions they made in each period, shown beside the profiles; all\n"
          "zero from an API that sends none yet (`default`)."));
PLOVERN_JSON_CODEC_DECLARE(visits::MemberVisits);
}  // namespace plovern_core::json
