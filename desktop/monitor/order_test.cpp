/*
 * Checks the tier limits, the order of the sort keys and the computer's day function. The order
 * tests build candidates from short rows, run them through order_run_candidates with a fixed clock
 * and UTC days, and compare the resulting ids, so the outcome does not depend on the machine's
 * zone. Only the last test reads the zone.
 */
#include "desktop/monitor/order.h"

#include "desktop/monitor/check.h"

#include <gtest/gtest.h>

namespace plovern_lib::monitor {
namespace {

using plovern_core::stages::stage::Stage;
using priority::Tier;

// With days of 86'400'000 ms this is 64'000'000 ms into day 115'740, so the offsets of a few
// milliseconds used below stay within one day.
constexpr std::int64_t order_now = 10'000'000'000'000;

// Plain division rounds towards zero, which is the right day only because the check times in these
// rows are positive.
std::optional<std::int64_t> utc_day(std::int64_t ms) {
  return ms / day_ms;
}

struct C {
  const char* id;
  std::optional<std::int64_t> posted = std::nullopt;
  bool looked_up = true;
  std::optional<std::int64_t> checked = std::nullopt;
  std::uint32_t high = 0;
  std::uint32_t medium = 0;
  std::vector<std::string> tags = {};
  std::optional<Stage> stage = std::nullopt;
};

std::vector<std::string> order(std::vector<C> list, std::vector<std::string> ranked = {}) {
  std::vector<Candidate> candidates;
  // Candidate takes the check time before the post time, the reverse of the rows, so the positions
  // here matter.
  for (auto& c : list)
    candidates.push_back(
        Candidate{c.id, c.checked, c.posted, c.looked_up, c.high, c.medium, c.tags, c.stage});
  order_run_candidates(candidates, ranked, order_now, utc_day);
  std::vector<std::string> ids;
  for (const auto& c : candidates) ids.push_back(c.lead_id);
  return ids;
}

TEST(RunOrder, Tiers) {
  // Pairs one millisecond apart pin both limits as inclusive. The smallest instant overflows the
  // subtraction and lands on dormant; the largest gives a merely negative age and lands on active.
  struct Row {
    std::optional<std::int64_t> posted;
    bool looked_up;
    Tier tier;
  } rows[] = {
      {order_now - 1'209'600'000, true, Tier::active},
      {order_now - 1'209'600'001, true, Tier::quiet},
      {order_now - 5'184'000'000, true, Tier::quiet},
      {order_now - 5'184'000'001, true, Tier::dormant},
      {order_now + day_ms, false, Tier::active},
      {std::nullopt, false, Tier::fresh},
      {std::nullopt, true, Tier::dormant},
      {std::numeric_limits<std::int64_t>::min(), true, Tier::dormant},
      {std::numeric_limits<std::int64_t>::max(), true, Tier::active},
  };
  for (const auto& row : rows) {
    Candidate c{"x", std::nullopt, row.posted, row.looked_up, 0, 0, {}, std::nullopt};
    EXPECT_EQ(tier_of(c, order_now), row.tier) << row.posted.value_or(-1);
  }
}

TEST(RunOrder, Keys) {
  // One instant inside each dated tier: 1, 20 and 90 days against limits of 14 and 60.
  const std::int64_t active = order_now - day_ms, quiet = order_now - 20 * day_ms, dormant = order_now - 90 * day_ms;
  // In the same-day row z leads with two high counts, x follows with one medium and y comes last,
  // although y was checked earliest.
  struct Row {
    const char* name;
    std::vector<C> list;
    std::vector<std::string> ranked;
    std::vector<std::string> ids;
  } rows[] = {
      {"fresh first, whatever the stage",
       {{"d", dormant}, {"f", std::nullopt, false, {}, 0, 0, {}, Stage::abandoned}, {"a", active}},
       {},
       {"f", "a", "d"}},
      {"stage rank before tier",
       {{"a", active, true, {}, 0, 0, {}, Stage::connected},
        {"d", dormant},
        {"c", active, true, {}, 0, 0, {}, Stage::cold}},
       {},
       {"d", "a", "c"}},
      {"converted between messaged and cold",
       {{"x", active, true, {}, 0, 0, {}, Stage::converted},
        {"m", active, true, {}, 0, 0, {}, Stage::messaged},
        {"k", active, true, {}, 0, 0, {}, Stage::abandoned},
        {"w", active, true, {}, 0, 0, {}, Stage::warm}},
       {},
       {"w", "m", "x", "k"}},
      {"tier within a stage rank", {{"d", dormant}, {"q", quiet}, {"a", active}}, {}, {"a", "q", "d"}},
      {"never checked first, then the earliest day",
       {{"late", active, true, order_now - day_ms}, {"never", active}, {"early", active, true, order_now - 3 * day_ms}},
       {},
       {"never", "early", "late"}},
      {"same day_ms: counts before the exact time",
       {{"x", active, true, order_now - 2 * day_ms + 10, 0, 1},
        {"y", active, true, order_now - 2 * day_ms + 5, 0, 0},
        {"z", active, true, order_now - 2 * day_ms + 20, 2, 0}},
       {},
       {"z", "x", "y"}},
      {"ranked tags after counts, by the best rank",
       {{"none", active, true, {}, 0, 0, {"t9"}},
        {"second", active, true, {}, 0, 0, {"t2"}},
        {"first", active, true, {}, 0, 0, {"t9", "t1"}}},
       {"t1", "t2"},
       {"first", "second", "none"}},
      {"no ranked tags: the input order",
       {{"b", active, true, {}, 0, 0, {"t2"}}, {"a", active, true, {}, 0, 0, {"t1"}}},
       {},
       {"b", "a"}},
      {"then the exact check time",
       {{"b", active, true, order_now - 30}, {"a", active, true, order_now - 40}},
       {},
       {"a", "b"}},
      {"equal keys keep the input order", {{"2", active}, {"1", active}, {"3", active}}, {}, {"2", "1", "3"}},
  };
  for (auto& row : rows) EXPECT_EQ(order(row.list, row.ranked), row.ids) << row.name;
}

TEST(RunOrder, LocalDayOfTheComputer) {
  auto local_day = computer_local_day();
  EXPECT_FALSE(local_day(std::numeric_limits<std::int64_t>::max()));
  auto today = local_day(order_now);
  ASSERT_TRUE(today);
  // Zones lie less than a day from UTC, so the local day differs by one at most.
  EXPECT_LE(std::abs(*today - order_now / day_ms), 1);
}

}  // namespace
}  // namespace plovern_lib::monitor
