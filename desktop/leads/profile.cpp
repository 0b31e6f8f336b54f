/*
 * Turns a lead's activity cards into the figures of its profile: totals, importance shares, a
 * calendar by day and counts of the paths from importance through the member's move to the lead's
 * answer. count_profile fixes the calendar's range first, then goes through the cards once, using
 * count_summary for the totals and way_of for the path, and finally writes the collected days and
 * paths in order. standing_of finds the lead's place in a ranking separately, and the caller
 * passes it in.
 */
#include "desktop/leads/profile.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <map>
#include <unordered_set>

#include "desktop/leads/search.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::profile::Level);
PLOVERN_JSON_CODEC(plovern_lib::profile::Move);
PLOVERN_JSON_CODEC(plovern_lib::profile::Outcome);
PLOVERN_JSON_CODEC(plovern_lib::profile::Standing);
PLOVERN_JSON_CODEC(plovern_lib::profile::Summary);
PLOVERN_JSON_CODEC(plovern_lib::profile::Day);
PLOVERN_JSON_CODEC(plovern_lib::profile::Calendar);
PLOVERN_JSON_CODEC(plovern_lib::profile::Shares);
PLOVERN_JSON_CODEC(plovern_lib::profile::Path);
PLOVERN_JSON_CODEC(plovern_lib::profile::Cost);
PLOVERN_JSON_CODEC(plovern_lib::profile::Profile);
}  // namespace plovern_core::json

namespace plovern_lib::profile {

namespace {

using models::activities::ActivityCard;
using plovern_core::activities::Importance;
using plovern_core::activities::Kind;

constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();

// Stays at the maximum instead of wrapping to 0.
void bump(std::uint32_t& count) {
  if (count != top) ++count;
}

std::uint32_t saturated(std::size_t n) {
  return n > top ? top : static_cast<std::uint32_t>(n);
}

bool stands(const models::engagements::Engagement& e) {
  return !e.undone_at;
}
bool is_comment(const models::engagements::Engagement& e) {
  return std::holds_alternative<plovern_core::engagements::parts::Comment>(e.content);
}

Level level_of(const std::optional<Importance>& importance) {
  if (!importance) return Level::unjudged;
  switch (*importance) {
    case Importance::high: return Level::high;
    case Importance::medium: return Level::medium;
    case Importance::low: return Level::low;
  }
  return Level::unjudged;
}

// Adds one card to the totals. Undone engagements are skipped, and `engaged` rises once per card
// however many engagements stand. `answered` gathers ids across cards, so two replies to one
// comment add 2 to the replies but one answered engagement.
void count_summary(const ActivityCard& card, Summary& summary, std::unordered_set<std::string>& answered) {
  if (card.activity.kind == Kind::post) bump(summary.posts);
  if (card.activity.kind == Kind::comment) bump(summary.comments);
  bool engaged = false;
  for (const auto& e : card.engagements) {
    if (!stands(e)) continue;
    engaged = true;
    if (is_comment(e))
      bump(summary.your_comments);
    else if (std::holds_alternative<plovern_core::engagements::parts::React>(e.content))
      bump(summary.your_reactions);
    else
      bump(summary.your_reposts);
  }
  if (engaged) bump(summary.engaged);
  for (const auto& r : card.responses) {
    if (!r.by_lead) continue;
    if (std::holds_alternative<models::responses::parts::Reaction>(r.content))
      bump(summary.likes);
    else
      bump(summary.replies);
    answered.insert(r.engagement_id);
  }
}

// The card's way: (level, you, they) with they 0 for none, 1 answered,
// 2 unanswered, so that the counts' order is the paths' order.
std::array<std::size_t, 3> way_of(const ActivityCard& card) {
  const auto level = static_cast<std::size_t>(level_of(card.activity.importance));
  std::unordered_set<std::string_view> comments;
  for (const auto& e : card.engagements)
    if (is_comment(e)) comments.insert(e.id);
  // A comment outranks a reaction on the same card, and its path alone carries an outcome.
  // Responses count here when they come from the lead and belong to one of these comments.
  if (!comments.empty()) {
    bool answered = std::any_of(card.responses.begin(), card.responses.end(), [&](const auto& r) {
      return r.by_lead && comments.contains(r.engagement_id);
    });
    return {level, static_cast<std::size_t>(Move::commented), answered ? 1u : 2u};
  }
  // With no comment on the card, a standing repost counts as reacted too.
  bool reacted = std::any_of(card.engagements.begin(), card.engagements.end(), stands);
  return {level, static_cast<std::size_t>(reacted ? Move::reacted : Move::nothing), 0};
}

// Day 0 (1970-01-01) was a Thursday.
std::int64_t weekday_from_sunday(std::int64_t day) {
  // The second modulo keeps days before 1970 in range: for day -5, (-5 + 4) % 7 is -1, and (-1 +
  // 7) % 7 gives 6, a Saturday.
  return ((day + 4) % 7 + 7) % 7;
}

}  // namespace

std::optional<std::string> day_text(std::int64_t day) {
  // Well inside what the calendar arithmetic and four-digit years hold.
  constexpr std::int64_t reach = 2'900'000;  // about 7,900 years either side of 1970
  if (day > reach || day < -reach) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::sys_days{std::chrono::days{day}}};
  if (!date.ok()) return std::nullopt;
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

// The place is counted from 1 in the order given, so the first entry has place 1. A lead that
// isn't ranked has no standing.
std::optional<Standing> standing_of(const std::vector<search::RankedLead>& ranked, std::string_view lead_id) {
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    const auto& entry = ranked[i];
    if (entry.lead_id != lead_id) continue;
    return Standing{entry.tier, entry.band, saturated(i + 1), saturated(ranked.size()), entry.checked_at,
                    entry.posted_at};
  }
  return std::nullopt;
}

Result<Profile> count_profile(models::leads::Lead lead, std::optional<Standing> standing,
                              const std::vector<ActivityCard>& cards, Cost cost, std::int64_t now_ms,
                              const DayOf& day_of) {
  const auto today = day_of(now_ms);
  std::optional<std::string> today_text, first_text;
  std::int64_t first = 0;
  if (today) {
    // The calendar begins on a Sunday and its last week may be partial. Day 20000 is a Friday,
    // weekday 5, so the current week starts at 19995 and the range (WEEKS - 1) * 7 days before
    // that.
    first = *today - weekday_from_sunday(*today) - (WEEKS - 1) * 7;
    today_text = day_text(*today);
    first_text = day_text(first);
  }
  if (!today_text || !first_text) return std::unexpected(std::string("this computer's clock shows no date"));

  Profile out;
  out.lead = std::move(lead);
  out.standing = std::move(standing);
  out.cost = cost;
  out.calendar.first = std::move(*first_text);
  out.calendar.today = std::move(*today_text);

  std::unordered_set<std::string> answered;
  // Indexed by level, move and outcome as way_of returns them, so the values of Level must stay
  // within 0 to 3 and those of Move within 0 to 2.
  std::array<std::array<std::array<std::uint32_t, 3>, 3>, 4> ways{};
  // Ordered by day, which puts the calendar's days in ascending order without a sort.
  std::map<std::int64_t, std::pair<std::uint32_t, std::uint32_t>> days;  // (posts, comments)
  for (const auto& card : cards) {
    count_summary(card, out.summary, answered);
    const auto& activity = card.activity;
    // Other kinds have already added their engagements and responses to the summary, but have no
    // share, path or calendar day.
    if (activity.kind != Kind::post && activity.kind != Kind::comment) continue;
    const bool post = activity.kind == Kind::post;
    switch (level_of(activity.importance)) {
      case Level::high: bump(out.importance.high); break;
      case Level::medium: bump(out.importance.medium); break;
      case Level::low: bump(out.importance.low); break;
      case Level::unjudged: bump(out.importance.unjudged); break;
    }
    const auto [level, you, they] = way_of(card);
    bump(ways[level][you][they]);
    // An activity without its own time falls back to when it was recorded. One outside the range
    // is left off the calendar yet stays in the shares and paths.
    if (auto day = day_of(activity.occurred_at.value_or(activity.created_at));
        day && *day >= first && *day <= *today) {
      auto& [posts, comments] = days[*day];
      bump(post ? posts : comments);
    }
  }
  out.summary.answered = saturated(answered.size());
  // Days without activity get no entry. The text can be dereferenced because each day lies between
  // `first` and today, and day_text has accepted both ends.
  for (const auto& [day, counts] : days)
    out.calendar.days.push_back(Day{*day_text(day), counts.first, counts.second});
  for (std::size_t level = 0; level < 4; ++level)
    for (std::size_t you = 0; you < 3; ++you)
      for (std::size_t they = 0; they < 3; ++they) {
        // Paths that no card took are left out.
        if (ways[level][you][they] == 0) continue;
        std::optional<Outcome> outcome;
        if (they != 0) outcome = they == 1 ? Outcome::answered : Outcome::unanswered;
        out.paths.push_back(
            Path{static_cast<Level>(level), static_cast<Move>(you), outcome, ways[level][you][they]});
      }
  return out;
}

}  // namespace plovern_lib::profile
