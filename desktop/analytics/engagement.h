/*
 * Declares plain counter structs and the functions that fill them from rows the caller has already
 * loaded. The caller also supplies the Calendar, which settles both what today is and where one
 * local day ends, so the day and week counts agree when they share one. Results come back by value
 * and compare field by field. The JSON descriptions further down bind each key to a member
 * pointer, and their codecs are declared here and defined in engagement.cpp, so a new reported
 * type needs an entry in both places.
 */
#pragma once

// The engagement report's parts: the activities collected each local day
// and what became of them, the funnel and comments of the leads on the list,
// the list's weekly growth, and the run order's tiers.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/analytics/calendar.h"
#include "desktop/leads/search.h"
#include "desktop/priority/tiers.h"
#include "desktop/remote/analytics.h"
#include "json/describe.h"

namespace plovern_lib::analytics {

// A proposed activity raises exactly one of the seven fields from commented to failed, so those
// never overlap. Collected can exceed proposed, because activities with no proposal or a cancelled
// one stop there.
struct Day {
  std::string date;
  std::uint32_t collected = 0;
  std::uint32_t proposed = 0;
  std::uint32_t commented = 0;
  std::uint32_t engaged = 0;
  std::uint32_t scheduled = 0;
  std::uint32_t skipped = 0;
  std::uint32_t to_review = 0;
  std::uint32_t writing = 0;
  std::uint32_t failed = 0;
  bool operator==(const Day&) const = default;
};

namespace leads {

// count_leads fills this by position and the fields share one type, so reordering them would still
// compile but swap the counts.
struct Funnel {
  std::uint32_t listed = 0;
  std::uint32_t active = 0;
  std::uint32_t engaged = 0;
  std::uint32_t responded = 0;
  bool operator==(const Funnel&) const = default;
};

// Counted apart from the funnel, without asking whether the lead was active, so responded here can
// exceed the funnel's responded.
struct Comments {
  std::uint32_t commented = 0;
  std::uint32_t responded = 0;
  bool operator==(const Comments&) const = default;
};

// Added and removed are counted independently: a lead added and removed within the same week
// raises both.
struct Week {
  std::string start;
  std::uint32_t added = 0;
  std::uint32_t removed = 0;
  bool operator==(const Week&) const = default;
};

// The funnel and comments cover only leads still on the list, while weeks also counts those since
// removed, so the weekly additions need not add up to listed.
struct Leads {
  Funnel funnel;
  Comments comments;
  std::vector<Week> weeks;
  bool operator==(const Leads&) const = default;
};

// The current week is one of the 26, so the oldest kept starts 25 weeks before it: for the week of
// 2026-10-18, that is 2026-04-26.
inline constexpr std::size_t kept_weeks = 26;

// The funnel, the comments and the last 26 weeks of growth through today.
Leads count_leads(const std::vector<remote::analytics::Standing>& standings, const Calendar& calendar);

}  // namespace leads

// One day per local date from `first` through today, each counting the
// activities collected on it.
std::vector<Day> engagement_days(const std::vector<remote::analytics::Collected>& collected, Date first,
                                 const Calendar& calendar);

// The run order's entries counted by tier.
priority::Tiers count_tiers(const std::vector<search::RankedLead>& ranked);

}  // namespace plovern_lib::analytics

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::analytics::Day> = [] {
  using T = plovern_lib::analytics::Day;
  // The sum holds because engagement_days raises proposed and one outcome together, after it has
  // set cancelled proposals aside.
  return record<T>("plovern_lib::analytics::Day", open,
      "One day's numbers. `proposed` is the sum of the outcomes after it.",
      field("date", &T::date, required, "The local day, \"2026-10-12\"."),
      field("collected", &T::collected, required, "Activities collected: posts and comments."),
      field("proposed", &T::proposed, required, "Of those, the ones answered by a proposal."),
      field("commented", &T::commented, required, "Commented on (or replied to) on LinkedIn, by the app or by hand."),
      field("engaged", &T::engaged, required, "Reacted to or reposted, without a comment."),
      field("scheduled", &T::scheduled, required, "Something waits to go out for it, nothing done yet."),
      field("skipped", &T::skipped, required, "Settled with nothing done on it."),
      field("toReview", &T::to_review, required, "Written, waiting for the user."),
      field("writing", &T::writing, required, "Still being written."),
      field("failed", &T::failed, required, "Failed to be written."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::Day);
template <>
inline constexpr auto description<plovern_lib::analytics::leads::Funnel> = [] {
  using T = plovern_lib::analytics::leads::Funnel;
  return record<T>("plovern_lib::analytics::leads::Funnel", open,
      "Each step keeps only the leads of the one before.",
      field("listed", &T::listed, required, "On the list now."),
      field("active", &T::active, required, "Of those, the ones that posted or commented."),
      field("engaged", &T::engaged, required, "Of those, the ones the user reacted to, reposted or commented on."),
      field("responded", &T::responded, required, "Of those, the ones that liked or replied to a comment of the user's."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::leads::Funnel);
template <>
inline constexpr auto description<plovern_lib::analytics::leads::Comments> = [] {
  using T = plovern_lib::analytics::leads::Comments;
  return record<T>("plovern_lib::analytics::leads::Comments", open,
      "The leads on the list the user commented on, and how many of them responded.",
      field("commented", &T::commented, required), field("responded", &T::responded, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::leads::Comments);
template <>
inline constexpr auto description<plovern_lib::analytics::leads::Week> = [] {
  using T = plovern_lib::analytics::leads::Week;
  return record<T>("plovern_lib::analytics::leads::Week", open, "One week's growth of the list.",
      field("start", &T::start, required, "The week's first day, a Sunday, local: \"2026-10-11\"."),
      field("added", &T::added, required, "Leads added that week, those since removed included."),
      field("removed", &T::removed, required,
            "Leads removed that week and not added back: adding a lead back clears when it was\n"
            "removed, so it no longer counts here."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::leads::Week);
template <>
inline constexpr auto description<plovern_lib::analytics::leads::Leads> = [] {
  using T = plovern_lib::analytics::leads::Leads;
  // The weeks can be empty: that happens when the earliest added day falls after the current week.
  return record<T>("plovern_lib::analytics::leads::Leads", open,
      "The list of leads, counted. See the module's doc for what each count is over.",
      field("funnel", &T::funnel, required), field("comments", &T::comments, required),
      field("weeks", &T::weeks, required, "Oldest first; this week, so far, last."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::analytics::leads::Leads);
// clang-format on
}  // namespace plovern_core::json
