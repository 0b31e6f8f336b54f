/*
 * Declares the plain value types a lead's profile is built from, the functions that fill them and
 * the JSON form of each type. A caller finds the lead's standing in the ranked list with
 * `standing_of`, then hands it with the lead, its cards and a ready-made cost to `count_profile`,
 * which counts the rest and returns one `Profile` or an error. `DayOf` brings in the local time
 * zone, so the caller decides which day an instant belongs to. The types share no state and
 * compare member by member. Their JSON descriptions follow in the second half, the parts before
 * the `Profile` that holds them.
 */
#pragma once

// A lead's profile: where it stands in the run order, what it did and what
// the user did with it, its posts and comments by local day and by
// importance, the ways they went, and what checking it cost. Counted from
// the cards of every activity of the lead; counts stop at 4294967295.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/leads/priority.h"
#include "desktop/models/activity_card.h"
#include "desktop/models/leads.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::search {
// Declared only, which is enough for a vector of it taken by reference in `standing_of`. Code that
// builds such a vector or reads its entries needs the full definition.
struct RankedLead;
}

namespace plovern_lib::profile {

// The calendar's weeks, this week the last.
inline constexpr std::int64_t WEEKS = 53;

// Has one value for each count in `Shares`. `unjudged` is a value of its own, so an activity
// nobody has judged is not mistaken for one of low importance.
enum class Level { high, medium, low, unjudged };
// Has no value for a repost, so a `Path` cannot show one, though `Summary` counts reposts as
// engagement.
enum class Move { commented, reacted, nothing };
enum class Outcome { answered, unanswered };

// Places count from 1: the first of 40 leads is place 1 of 40. The defaults, 0 of 0, therefore
// name no real place; a lead outside the order is an empty optional instead of a default
// `Standing`.
struct Standing {
  priority::Tier tier = priority::Tier::fresh;
  priority::Band band = priority::Band::other;
  std::uint32_t place = 0;
  std::uint32_t of = 0;
  // A failed check does not set this, so a lead whose checks have all failed looks the same as one
  // never checked.
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  bool operator==(const Standing&) const = default;
};

struct Summary {
  std::uint32_t posts = 0;
  std::uint32_t comments = 0;
  // Counts activities, not actions: a post the user both commented on and reacted to adds 1 here.
  std::uint32_t engaged = 0;
  std::uint32_t your_comments = 0;
  std::uint32_t your_reactions = 0;
  std::uint32_t your_reposts = 0;
  std::uint32_t likes = 0;
  std::uint32_t replies = 0;
  // Counts the user's comments, not the lead's responses: one comment liked once and replied to
  // twice adds 1 here, 1 to `likes` and 2 to `replies`.
  std::uint32_t answered = 0;
  bool operator==(const Summary&) const = default;
};

struct Day {
  // Year first and zero-padded, so comparing two dates as text also puts them in time order.
  std::string date;
  std::uint32_t posts = 0;
  std::uint32_t comments = 0;
  bool operator==(const Day&) const = default;
};

// Covers 52 full weeks plus this week up to today, so 365 days when today is a Sunday and 371 when
// it is a Saturday. From 2025-10-19 to 2026-10-21 it is 364 + 4 = 368 days. Older activities fall
// outside it, so the days can add up to less than the totals in `Summary`.
struct Calendar {
  std::string first;
  std::string today;
  // Sparse: a reader that draws every day must fill the gaps between `first` and `today` with
  // zeros.
  std::vector<Day> days;
  bool operator==(const Calendar&) const = default;
};

// Each post or comment has one level, so below the counting limit the four add up to `posts` plus
// `comments` in `Summary`: 5 posts and 3 comments give 8.
struct Shares {
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  std::uint32_t low = 0;
  std::uint32_t unjudged = 0;
  bool operator==(const Shares&) const = default;
};

// The first three members together identify the way and `activities` is its count. Each of the 4
// levels allows 4 ways (answered, unanswered, reacted, nothing), so there are at most 16 distinct
// paths.
struct Path {
  Level level = Level::unjudged;
  Move you = Move::nothing;
  // Set only when `you` is `commented`; the defaults keep to that rule.
  std::optional<Outcome> they;
  std::uint32_t activities = 0;
  bool operator==(const Path&) const = default;
};

// Passed into `count_profile`, not counted from the cards. `checks` leaves out checks without a
// cost, so `usd / checks` is the average of the costed ones, and a reader must test for 0 checks
// before dividing.
struct Cost {
  double usd = 0;
  std::uint32_t checks = 0;
  bool operator==(const Cost&) const = default;
};

struct Profile {
  models::leads::Lead lead;
  std::optional<Standing> standing;
  Summary summary;
  Calendar calendar;
  Shares importance;
  // Equality of vectors depends on order, so two profiles with the same paths in a different order
  // compare unequal.
  std::vector<Path> paths;
  Cost cost;
  bool operator==(const Profile&) const = default;
};

// The local calendar day (days since 1970-01-01) of an instant in Unix
// milliseconds; none when it falls on no date.
using DayOf = std::function<std::optional<std::int64_t>(std::int64_t ms)>;

// The lead's place in run order, or none when it is not there.
std::optional<Standing> standing_of(const std::vector<search::RankedLead>& ranked, std::string_view lead_id);

// Everything counted from the cards: the summary, the calendar ending on
// the local day of `now_ms`, the importance shares and the paths. Fails only
// when `now_ms` falls on no date the calendar can write.
Result<Profile> count_profile(models::leads::Lead lead, std::optional<Standing> standing,
                              const std::vector<models::activities::ActivityCard>& cards, Cost cost,
                              std::int64_t now_ms, const DayOf& day_of);

// "%Y-%m-%d" of a day since 1970; none past the years the calendar writes.
std::optional<std::string> day_text(std::int64_t day);

}  // namespace plovern_lib::profile

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::profile::Level> = enumeration<plovern_lib::profile::Level>(
    "plovern_lib::profile::Level", value(plovern_lib::profile::Level::high, "high"),
    value(plovern_lib::profile::Level::medium, "medium"), value(plovern_lib::profile::Level::low, "low"),
    value(plovern_lib::profile::Level::unjudged, "unjudged"));
// Only declares the codec; one source file has to define it with `PLOVERN_JSON_CODEC`, as
// search.cpp does for its own types. The same goes for each declaration below.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Level);
template <>
inline constexpr auto description<plovern_lib::profile::Move> = enumeration<plovern_lib::profile::Move>(
    "plovern_lib::profile::Move", value(plovern_lib::profile::Move::commented, "commented"),
    value(plovern_lib::profile::Move::reacted, "reacted"), value(plovern_lib::profile::Move::nothing, "nothing"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Move);
template <>
inline constexpr auto description<plovern_lib::profile::Outcome> = enumeration<plovern_lib::profile::Outcome>(
    "plovern_lib::profile::Outcome", value(plovern_lib::profile::Outcome::answered, "answered"),
    value(plovern_lib::profile::Outcome::unanswered, "unanswered"));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Outcome);
// The JSON keys are written by hand and differ from the member names (`checkedAt` for
// `checked_at`), so renaming a member leaves the JSON as it was, while changing a key breaks its
// readers.
template <>
inline constexpr auto description<plovern_lib::profile::Standing> = [] {
  using T = plovern_lib::profile::Standing;
  return record<T>("plovern_lib::profile::Standing", open, "Where the lead stands in the order a run checks leads.",
      field("tier", &T::tier, required), field("band", &T::band, required),
      field("place", &T::place, required, "Its place in the order a run would check the leads now, from 1, of `of`."),
      field("of", &T::of, required),
      field("checkedAt", &T::checked_at, optional,
            "When its posts were last checked successfully, in milliseconds; `None` if never."),
      field("postedAt", &T::posted_at, optional,
            "When its latest post collected was posted, in milliseconds; `None` if none."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Standing);
template <>
inline constexpr auto description<plovern_lib::profile::Summary> = [] {
  using T = plovern_lib::profile::Summary;
  return record<T>("plovern_lib::profile::Summary", open,
      "What the lead did, what the user did with it, and how the lead answered.",
      field("posts", &T::posts, required), field("comments", &T::comments, required),
      field("engaged", &T::engaged, required,
            "Its activities the user commented on, reacted to (a reaction taken back left out) or\nreposted."),
      field("yourComments", &T::your_comments, required), field("yourReactions", &T::your_reactions, required),
      field("yourReposts", &T::your_reposts, required),
      field("likes", &T::likes, required, "The lead's own likes and replies to the user's comments."),
      field("replies", &T::replies, required),
      field("answered", &T::answered, required,
            "The user's comments the lead liked or replied to, at least once each."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Summary);
template <>
inline constexpr auto description<plovern_lib::profile::Day> = [] {
  using T = plovern_lib::profile::Day;
  return record<T>("plovern_lib::profile::Day", open, "One day of the calendar.",
      field("date", &T::date, required, "The local day, \"2026-10-12\"."),
      field("posts", &T::posts, required), field("comments", &T::comments, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Day);
template <>
inline constexpr auto description<plovern_lib::profile::Calendar> = [] {
  using T = plovern_lib::profile::Calendar;
  return record<T>("plovern_lib::profile::Calendar", open,
      "The lead's posts and comments by local day, over the calendar's weeks.",
      field("first", &T::first, required,
            "Its first day, a Sunday [`WEEKS`] - 1 weeks before this week's: \"2025-10-19\"."),
      field("today", &T::today, required, "Its last day, today: \"2026-10-21\"."),
      field("days", &T::days, required,
            "The days with at least one post or comment, the earliest first; the others had none."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Calendar);
template <>
inline constexpr auto description<plovern_lib::profile::Shares> = [] {
  using T = plovern_lib::profile::Shares;
  return record<T>("plovern_lib::profile::Shares", open,
      "The lead's posts and comments by the importance Claude judged them of.",
      field("high", &T::high, required), field("medium", &T::medium, required), field("low", &T::low, required),
      field("unjudged", &T::unjudged, required,
            "Not judged yet: no proposal written for it, or one written before importance existed."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Shares);
template <>
inline constexpr auto description<plovern_lib::profile::Path> = [] {
  using T = plovern_lib::profile::Path;
  return record<T>("plovern_lib::profile::Path", open,
      "One way a post or comment of the lead's went, and how many went that way: how important\n"
      "Claude judged it, what the user did with it, and, once the user commented, whether the lead\n"
      "answered.",
      field("level", &T::level, required), field("you", &T::you, required),
      field("they", &T::they, optional,
            "`None` when the user did not comment: only a comment can be liked or replied to."),
      field("activities", &T::activities, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Path);
template <>
inline constexpr auto description<plovern_lib::profile::Cost> = [] {
  using T = plovern_lib::profile::Cost;
  return record<T>("plovern_lib::profile::Cost", open,
      "What checking the lead cost on Apify, as the API sums it (`GET /leads/<id>/cost`).",
      field("usd", &T::usd, required, "In US dollars."),
      field("checks", &T::checks, required, "The checks Apify gave a cost for."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Cost);
// A specialization must be declared before anything would instantiate the general template, so a
// new part's description belongs above this one. `standing` is the only optional field here: a
// reader must accept a profile without it.
template <>
inline constexpr auto description<plovern_lib::profile::Profile> = [] {
  using T = plovern_lib::profile::Profile;
  return record<T>("plovern_lib::profile::Profile", open,
      "A lead's profile. See the module's doc for what each part counts.",
      field("lead", &T::lead, required), field("standing", &T::standing, optional),
      field("summary", &T::summary, required), field("calendar", &T::calendar, required),
      field("importance", &T::importance, required),
      field("paths", &T::paths, required,
            "Their posts and comments by the way each went, ordered by level, then what the user did,\n"
            "then how the lead answered (see [`paths`])."),
      field("cost", &T::cost, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::profile::Profile);
// clang-format on
}  // namespace plovern_core::json
