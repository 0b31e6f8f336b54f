// The lead profile's counting over 10,000 cards (the summary, the calendar,
// the shares and the paths), and splitting a paste of 100,000 profiles: each
// is goaled under 20 ms.

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "desktop/leads/paste.h"
#include "desktop/leads/profile.h"

namespace {

using namespace plovern_lib;
using models::activities::ActivityCard;

constexpr std::int64_t now = 1'792'584'000'000;  // 2026-10-21 12:00 UTC
constexpr std::int64_t day = 86'400'000;

// The index alone decides each card's case, so the mix is the same in each run. Of 10,000 cards,
// 3,334 carry a comment (1,667 of them answered by the lead), 3,333 a reaction (1,666 of them
// undone) and 3,333 no engagement.
std::vector<ActivityCard> cards(std::size_t n) {
  std::vector<ActivityCard> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    auto& card = out[i];
    card.activity.id = fmt::format("a{}", i);
    card.activity.kind = static_cast<plovern_core::activities::Kind>(i % 3);
    // A remainder of 3 leaves the importance unset, so the cast only sees 0 to 2.
    if (i % 4 != 3) card.activity.importance = static_cast<plovern_core::activities::Importance>(i % 4);
    // Spreads the cards over 500 days, 20 to a day for 10,000 cards: card 500 falls on the same
    // instant as card 0.
    card.activity.occurred_at = now - static_cast<std::int64_t>(i % 500) * day;
    if (i % 3 == 0) {
      models::engagements::Engagement e;
      e.id = fmt::format("e{}", i);
      e.content = plovern_core::engagements::parts::Comment{"Well said!"};
      // Copied, not moved: `e.id` is read again below to tie the response to this engagement.
      card.engagements.push_back(e);
      if (i % 6 == 0) {
        models::responses::Response r;
        r.engagement_id = e.id;
        r.by_lead = true;
        r.content = models::responses::parts::Reply{"Thanks!", "urn"};
        card.responses.push_back(r);
      }
    } else if (i % 3 == 1) {
      models::engagements::Engagement e;
      e.id = fmt::format("e{}", i);
      e.content = plovern_core::engagements::parts::React{};
      if (i % 2 == 0) e.undone_at = 1;
      card.engagements.push_back(e);
    }
  }
  return out;
}

void count_profile(benchmark::State& bench) {
  const auto all = cards(10'000);
  // Numbers the days in UTC by whole division, so `now`, at noon, gives 20,747 and the half day is
  // dropped.
  const profile::DayOf day_of = [](std::int64_t ms) -> std::optional<std::int64_t> { return ms / day; };
  for (auto _ : bench) {
    auto counted = profile::count_profile({}, std::nullopt, all, {}, now, day_of);
    if (!counted) bench.SkipWithError(counted.error().c_str());
    benchmark::DoNotOptimize(counted);
  }
}

void split_paste(benchmark::State& bench) {
  std::string text;
  const char* separators[] = {"\n", ", ", "\t", "\u00a0", " \r\n"};
  for (std::size_t i = 0; i < 100'000; ++i)
    text += fmt::format("https://www.linkedin.com/in/lead-{}/{}", i, separators[i % 5]);
  for (auto _ : bench) {
    auto entries = search::split_pasted_profiles(text);
    // Each address has its own number, so dropping duplicates would not change the count. Empty
    // entries would: " \r\n" is three characters between two addresses, and the text also ends
    // with it.
    if (entries.size() != 100'000) bench.SkipWithError("wrong count");
    benchmark::DoNotOptimize(entries);
  }
}

BENCHMARK(count_profile)->Unit(benchmark::kMillisecond);
BENCHMARK(split_paste)->Unit(benchmark::kMillisecond);

}  // namespace
