/*
 * Works out each candidate's tier, builds one sort key per candidate from its tier, stage, last
 * check, counts and tags, sorts the keys and then moves the candidates into that order. The
 * instant `now` and the local-day function come from the caller, so the same input gives the same
 * order. Smaller key values sort first throughout, which is why the counts are negated.
 */
#include "desktop/monitor/order.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <tuple>

namespace plovern_lib::monitor {

using plovern_core::stages::stage::Stage;
using priority::Band;
using priority::Tier;

LocalDay computer_local_day() {
  return [](std::int64_t ms) -> std::optional<std::int64_t> {
    // Further than this from 1970 is no calendar date worth the name.
    constexpr std::int64_t limit = 8'640'000'000'000'000;
    if (ms > limit || ms < -limit) return std::nullopt;
    // Rounds down below zero too, where plain division would round towards zero: -1 ms gives -((1
    // + 999) / 1000) = -1 second, not 0. The limit above also keeps `-ms` from overflowing.
    std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return std::nullopt;
    std::int64_t shifted = seconds + local.tm_gmtoff;
    // The same rounding for days: with no zone offset, -1 second is -((1 + 86'399) / 86'400) = day
    // -1, the day before 1970-01-01.
    return shifted >= 0 ? shifted / 86'400 : -((-shifted + 86'399) / 86'400);
  };
}

Tier tier_of(const Candidate& candidate, std::int64_t now) {
  if (!candidate.posted_at) return candidate.looked_up ? Tier::dormant : Tier::fresh;
  // Saturating, so a post far in the future or past cannot overflow.
  std::int64_t age = 0;
  if (__builtin_sub_overflow(now, *candidate.posted_at, &age))
    age = *candidate.posted_at > now ? std::numeric_limits<std::int64_t>::min()
                                     : std::numeric_limits<std::int64_t>::max();
  // A post dated after `now` has a negative age and so counts as active.
  if (age <= active_for_ms) return Tier::active;
  if (age <= quiet_for_ms) return Tier::quiet;
  return Tier::dormant;
}

Band band_of(const Candidate& candidate) {
  if (candidate.high > 0) return Band::high;
  if (candidate.medium > 0) return Band::medium;
  return Band::other;
}

namespace {

int stage_rank(const std::optional<Stage>& stage) {
  if (!stage) return 1;
  switch (*stage) {
    case Stage::connected:
    case Stage::messaged:
      return 2;
    case Stage::converted:
      return 3;
    case Stage::cold:
    case Stage::abandoned:
      return 4;
    default:
      return 1;
  }
}

// Compared field by field in the order of tie(), so an earlier field outweighs all later ones.
struct Key {
  int stage_rank;
  int tier;
  bool has_day;  // false sorts first
  std::int64_t day;
  std::int64_t minus_high;
  std::int64_t minus_medium;
  bool no_ranked_tag;
  std::size_t best_rank;
  bool has_checked;
  std::int64_t checked_at;
  // The input index makes each key distinct, so equal candidates keep their order although the
  // sort itself is not stable.
  std::size_t position;
  auto tie() const {
    return std::tie(stage_rank, tier, has_day, day, minus_high, minus_medium, no_ranked_tag, best_rank,
                    has_checked, checked_at, position);
  }
};

}  // namespace

void order_run_candidates(std::vector<Candidate>& candidates, const std::vector<std::string>& ranked,
                          std::int64_t now, const LocalDay& local_day) {
  if (candidates.size() < 2) return;
  std::vector<Key> keys;
  keys.reserve(candidates.size());
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    Tier tier = tier_of(c, now);
    std::optional<std::int64_t> day = c.checked_at ? local_day(*c.checked_at) : std::nullopt;
    std::size_t best = ranked.size();
    for (const auto& tag : c.tags) {
      auto at = std::ranges::find(ranked, tag);
      best = std::min(best, static_cast<std::size_t>(at - ranked.begin()));
    }
    bool no_tag = best == ranked.size();
    // An instant that is no calendar date counts as never checked.
    bool checked = day.has_value();
    // Rank 0 lies below what stage_rank can return, so a fresh lead comes first even when its
    // stage is abandoned.
    keys.push_back(Key{tier == Tier::fresh ? 0 : stage_rank(c.stage), static_cast<int>(tier), checked,
                       day.value_or(0), -static_cast<std::int64_t>(c.high),
                       -static_cast<std::int64_t>(c.medium), no_tag, no_tag ? 0 : best, checked,
                       checked ? *c.checked_at : 0, i});
  }
  std::ranges::sort(keys, [](const Key& a, const Key& b) { return a.tie() < b.tie(); });
  std::vector<Candidate> sorted;
  sorted.reserve(candidates.size());
  for (const Key& k : keys) sorted.push_back(std::move(candidates[k.position]));
  candidates = std::move(sorted);
}

}  // namespace plovern_lib::monitor
