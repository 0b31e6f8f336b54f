/*
 * Compares planned with checked leads per tier for each run that has a plan, then estimates how
 * far the run budget stretches over the last such plan. Past checks give each tier a cost per
 * lead, with an average or a default where a tier has none. The budget is then used up tier by
 * tier in tier_order, so earlier tiers are covered first.
 */
#include "desktop/analytics/coverage.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::coverage::RunCoverage);
PLOVERN_JSON_CODEC(plovern_lib::coverage::TierCost);
PLOVERN_JSON_CODEC(plovern_lib::coverage::BudgetCoverage);
}  // namespace plovern_core::json

namespace plovern_lib::coverage {

namespace {

using plovern_core::scrapes::Source;
using remote::analytics::Checks;

// known in measure_coverage is indexed by place in this list, while PostsReached indexes by the
// tier's own value, which must be 0 to 3.
constexpr std::array<Tier, 4> tier_order = {Tier::fresh, Tier::active, Tier::quiet, Tier::dormant};

std::uint32_t planned_of(const priority::Tiers& tiers, Tier tier) {
  switch (tier) {
    case Tier::fresh:
      return tiers.fresh;
    case Tier::active:
      return tiers.active;
    case Tier::quiet:
      return tiers.quiet;
    case Tier::dormant:
      break;
  }
  return tiers.dormant;
}

// The leads each run's post checks of each tier reached, summed once over
// the checks; a sum past 32 bits says nothing and gives 0 (a negative count,
// which no server sends, too).
class PostsReached {
 public:
  // The map keeps views of the run ids, so the checks must outlive it. Once a sum overflows its
  // flag stays set, whatever is added later.
  explicit PostsReached(const std::vector<Checks>& checks) {
    for (const auto& check : checks) {
      if (check.source != Source::posts) continue;
      Sum& sum = sums_[check.run_id][std::size_t(check.tier)];
      sum.overflowed =
          sum.overflowed || __builtin_add_overflow(sum.leads, std::uint64_t(check.leads), &sum.leads);
    }
  }
  std::uint32_t checked(const std::string& run_id, Tier tier) const {
    const auto found = sums_.find(run_id);
    if (found == sums_.end()) return 0;
    const Sum& sum = found->second[std::size_t(tier)];
    if (sum.overflowed || sum.leads > std::numeric_limits<std::uint32_t>::max()) return 0;
    return std::uint32_t(sum.leads);
  }

 private:
  struct Sum {
    std::uint64_t leads = 0;
    bool overflowed = false;
  };
  std::unordered_map<std::string_view, std::array<Sum, 4>> sums_;
};

// What one lead check of the tier costs: all its checks' cost over its
// charged post checks; none when those charged nothing.
std::optional<double> check_cost_of(const std::vector<Checks>& checks, Tier tier) {
  double cost = 0;
  std::int64_t divisor = 0;
  for (const auto& check : checks) {
    if (check.tier != tier) continue;
    cost += check.cost_usd;
    // Cost counts every source but the divisor only posts: $0.30 for posts and $0.10 for the rest
    // over 20 charged post checks make $0.02. The unsigned sum wraps instead of being undefined.
    if (check.source == Source::posts)
      divisor = std::int64_t(std::uint64_t(divisor) + std::uint64_t(check.charged));
  }
  if (divisor == 0) return std::nullopt;
  return cost / double(divisor);
}

std::uint32_t covered_of(double check_usd, double remaining, std::uint32_t leads) {
  if (check_usd <= 0) return leads;
  if (remaining <= 0) return 0;
  // The margin goes in before the floor because 0.3 / 0.1 is 2.9999999999999996 in doubles and
  // would floor to 2.
  const double f = std::floor((remaining + float_margin) / check_usd);
  // NaN compares false: it affords nothing.
  if (f >= double(leads)) return leads;
  if (!(f >= 0)) return 0;
  return std::uint32_t(f);
}

}  // namespace

BudgetCoverage measure_coverage(std::uint32_t run_budget_cents, const std::vector<models::runs::Run>& runs,
                                const std::vector<Checks>& checks) {
  BudgetCoverage out;
  out.budget_usd = double(run_budget_cents) / 100.0;
  const models::runs::Run* latest = nullptr;
  const PostsReached reached(checks);
  for (const auto& run : runs) {
    if (!run.planned_tiers) continue;
    // The last planned run in list order wins; start times are not compared.
    latest = &run;
    RunCoverage coverage{run.id, run.started_at, {}};
    for (Tier tier : tier_order)
      coverage.tiers.push_back({tier, planned_of(*run.planned_tiers, tier), reached.checked(run.id, tier)});
    out.runs.push_back(std::move(coverage));
  }
  if (!latest) return out;

  std::array<std::optional<double>, 4> known;
  double known_sum = 0;
  int known_count = 0;
  for (std::size_t i = 0; i < tier_order.size(); ++i) {
    known[i] = check_cost_of(checks, tier_order[i]);
    if (known[i]) {
      known_sum += *known[i];
      ++known_count;
    }
  }
  const double fallback = known_count > 0 ? known_sum / double(known_count) : default_check_usd;

  double cumulative = 0;
  for (std::size_t i = 0; i < tier_order.size(); ++i) {
    TierCost cost;
    cost.tier = tier_order[i];
    cost.leads = planned_of(*latest->planned_tiers, cost.tier);
    cost.check_usd = known[i].value_or(fallback);
    // Earlier tiers are subtracted at their full cost, covered or not. With $1.00 and $0.02 a
    // check, 30 fresh leads use $0.60, 20 of 40 active ones fit the remaining $0.40, and quiet
    // gets none.
    cost.covered = covered_of(cost.check_usd, out.budget_usd - cumulative, cost.leads);
    // Rounds down: 2 of 3 gives 66. The product is taken in 64 bits so that it cannot overflow.
    if (cost.leads > 0) cost.covered_percent = std::uint32_t(std::uint64_t(cost.covered) * 100 / cost.leads);
    cumulative += cost.check_usd * double(cost.leads);
    cost.cumulative_usd = cumulative;
    out.costs.push_back(cost);
  }
  return out;
}

}  // namespace plovern_lib::coverage
