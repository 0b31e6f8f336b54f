/*
 * Gives the enums and plain count structs of visits, each with a description that ties its JSON
 * keys to its members. Reading, writing and the schema go by that description, so a member added
 * to a struct also needs a `field` below, or JSON won't carry it. The codecs are declared here and
 * defined once in counts.cpp, where a new type needs its line too. The records only carry numbers:
 * nothing here counts visits or checks that a day's count fits within its week's.
 */
#pragma once

// The vocabulary of one profile visit and the count records a member's visit
// summary is made of. Every count is given for the last 24 hours (`day`),
// 7 days (`week`) and 30 days (`month`); the periods are nested.

#include <cstdint>
#include <string>

#include "json/describe.h"

namespace plovern_core::visits {

// Who made a visit.
enum class VisitSource { plovern, own };
// Where in the application a page of source `plovern` was opened from; a
// visit of the member's own browsing has none.
enum class VisitOrigin { panel, window, agent };
// What kind of LinkedIn page was loaded.
enum class VisitKind { profile, post, company, search, feed, messaging, other };

struct SourceCounts {
  std::uint32_t plovern = 0;
  std::uint32_t own = 0;
  bool operator==(const SourceCounts&) const = default;
};

struct VisitCountsOfKind {
  // These starting values matter only to a record made in C++. JSON has to name both, so a missing
  // source is an error and doesn't turn into `plovern`.
  VisitSource source = VisitSource::plovern;
  VisitKind kind = VisitKind::profile;
  std::uint32_t day = 0;
  std::uint32_t week = 0;
  std::uint32_t month = 0;
  bool operator==(const VisitCountsOfKind&) const = default;
};

// One calendar day of the 30-day chart, in the member's time zone.
struct DayProfileCounts {
  std::string date;
  std::uint32_t plovern = 0;
  std::uint32_t own = 0;
  bool operator==(const DayProfileCounts&) const = default;
};

struct PartCounts {
  std::uint32_t comments = 0;
  std::uint32_t reactions = 0;
  bool operator==(const PartCounts&) const = default;
};

// Its default, all zeros, stands in for counts the server does not send.
struct EngagementCounts {
  // The zeros come from the initializers in `PartCounts`; `MemberVisits` relies on them when
  // `engagements` is missing.
  PartCounts day;
  PartCounts week;
  PartCounts month;
  bool operator==(const EngagementCounts&) const = default;
};

}  // namespace plovern_core::visits

namespace plovern_core::json {
// The JSON words are spelled out by hand, so renaming an enumerator leaves the JSON alone, while
// changing a string changes what can be read. Error messages and the schema's `enum` list show
// them in this order.
template <>
inline constexpr auto description<visits::VisitSource> = enumeration<visits::VisitSource>(
    "plovern_core::visits::VisitSource", value(visits::VisitSource::plovern, "plovern"),
    value(visits::VisitSource::own, "own"));
PLOVERN_JSON_CODEC_DECLARE(visits::VisitSource);
// No record of this folder holds an origin; it is read by itself, as a bare JSON string such as
// "panel".
template <>
inline constexpr auto description<visits::VisitOrigin> = enumeration<visits::VisitOrigin>(
    "plovern_core::visits::VisitOrigin", value(visits::VisitOrigin::panel, "panel"),
    value(visits::VisitOrigin::window, "window"), value(visits::VisitOrigin::agent, "agent"));
PLOVERN_JSON_CODEC_DECLARE(visits::VisitOrigin);
// `other` is an ordinary word and not a fallback: "article" fails the read, and so does "Other",
// since case counts. A sender's new kind has to be added here before records that carry it can be
// read.
template <>
inline constexpr auto description<visits::VisitKind> = enumeration<visits::VisitKind>(
    "plovern_core::visits::VisitKind", value(visits::VisitKind::profile, "profile"),
    value(visits::VisitKind::post, "post"), value(visits::VisitKind::company, "company"),
    value(visits::VisitKind::search, "search"), value(visits::VisitKind::feed, "feed"),
    value(visits::VisitKind::messaging, "messaging"), value(visits::VisitKind::other, "other"));
PLOVERN_JSON_CODEC_DECLARE(visits::VisitKind);

// `open` lets undescribed keys pass, so a sender may add some without breaking this reader.
template <>
inline constexpr auto description<visits::SourceCounts> = record<visits::SourceCounts>(
    "plovern_core::visits::SourceCounts", open, "How many profiles were viewed from each source.",
    field("plovern", &visits::SourceCounts::plovern, required, "The profiles Plovern opened."),
    field("own", &visits::SourceCounts::own, required, "The profiles the member browsed to themselves."));
PLOVERN_JSON_CODEC_DECLARE(visits::SourceCounts);

// Nested periods can't be added up. In the example, 410 - 90 = 320 visits fall in the week but
// before the last day, and the total is 1520, not 90 + 410 + 1520.
template <>
inline constexpr auto description<visits::VisitCountsOfKind> = record<visits::VisitCountsOfKind>(
    "plovern_core::visits::VisitCountsOfKind", open,
    "How many visits of one kind and one source a member made in each period. A visit counted in\n"
    "the day is also counted in the week and the month.\n\n"
    "```json\n"
    "{ \"source\": \"plovern\", \"kind\": \"profile\", \"day\": 90, \"week\": 410, \"month\": 1520 }\n"
    "```",
    field("source", &visits::VisitCountsOfKind::source, required),
    field("kind", &visits::VisitCountsOfKind::kind, required),
    field("day", &visits::VisitCountsOfKind::day, required),
    field("week", &visits::VisitCountsOfKind::week, required),
    field("month", &visits::VisitCountsOfKind::month, required));
PLOVERN_JSON_CODEC_DECLARE(visits::VisitCountsOfKind);

// A calendar day isn't the rolling `day` of the other records: at 09:00 today's entry covers nine
// hours, while a `day` count reaches back 24.
template <>
inline constexpr auto description<visits::DayProfileCounts> = record<visits::DayProfileCounts>(
    "plovern_core::visits::DayProfileCounts", open,
    "One day of the 30-day chart: its date in the member's time zone, and the profiles viewed\n"
    "from each source that day.",
    field("date", &visits::DayProfileCounts::date, required, "The local date, such as \"2026-11-22\"."),
    field("plovern", &visits::DayProfileCounts::plovern, required),
    field("own", &visits::DayProfileCounts::own, required));
PLOVERN_JSON_CODEC_DECLARE(visits::DayProfileCounts);

template <>
inline constexpr auto description<visits::PartCounts> = record<visits::PartCounts>(
    "plovern_core::visits::PartCounts", open,
    "How many comments and reactions a member made on LinkedIn in one period, on their leads'\n"
    "posts and comments (the `engagements` the API keeps): their replies count as comments, a\n"
    "reaction they took back counts for nothing, and reposts aren't counted.",
    field("comments", &visits::PartCounts::comments, required),
    field("reactions", &visits::PartCounts::reactions, required));
PLOVERN_JSON_CODEC_DECLARE(visits::PartCounts);

// All three periods are required once the object is there: one with `day` alone fails on `week`,
// although `MemberVisits` accepts the whole object missing.
template <>
inline constexpr auto description<visits::EngagementCounts> = record<visits::EngagementCounts>(
    "plovern_core::visits::EngagementCounts", open,
    "How many comments and reactions a member made in each period: a comment of the day is also\n"
    "counted in the week and the month.\n\n"
    "```json\n"
    "{ \"day\": { \"comments\": 4, \"reactions\": 12 }, \"week\": { \"comments\": 18, \"reactions\": 60 },\n"
    "  \"month\": { \"comments\": 41, \"reactions\": 130 } }\n"
    "```",
    field("day", &visits::EngagementCounts::day, required), field("week", &visits::EngagementCounts::week, required),
    field("month", &visits::EngagementCounts::month, required));
PLOVERN_JSON_CODEC_DECLARE(visits::EngagementCounts);
}  // namespace plovern_core::json
