#pragma once

// How far the run budget goes: each run's tiers planned and checked, what
// checking each tier in full costs a run and how much of it the budget as set
// now pays for.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/runs.h"
#include "desktop/monitor/report.h"
#include "desktop/remote/analytics.h"
#include "desktop/remote/stages.h"
#include "json/describe.h"

namespace plovern_lib::coverage {

using plovern_core::priority::Tier;

struct RunCoverage {
  std::string run_id;
  std::int64_t started_at = 0;
  std::vector<report::Coverage> tiers;
  bool operator==(const RunCoverage&) const = default;
};

struct TierCost {
  Tier tier = Tier::fresh;
  std::uint32_t leads = 0;
  double check_usd = 0;
  double cumulative_usd = 0;
  std::uint32_t covered = 0;
  std::optional<std::uint32_t> covered_percent;
  bool operator==(const TierCost&) const = default;
};

struct BudgetCoverage {
  double budget_usd = 0;
  std::vector<RunCoverage> runs;
  std::vector<TierCost> costs;
  std::vector<remote::stages::StageCoverage> stages;
  bool operator==(const BudgetCoverage&) const = default;
};

// What a lead check costs when no tier's post checks were charged.
inline constexpr double default_check_usd = 0.00105;
// Added to the remaining budget before dividing, so that a budget that is an
// exact multiple of the price affords that multiple.
inline constexpr double float_margin = 0.000000001;

// The report without its stages, which the caller fills.
BudgetCoverage measure_coverage(std::uint32_t run_budget_cents, const std::vector<models::runs::Run>& runs,
                                const std::vector<remote::analytics::Checks>& checks);

}  // namespace plovern_lib::coverage

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::coverage::RunCoverage> = [] {
  using T = plovern_lib::coverage::RunCoverage;
  return record<T>("plovern_lib::coverage::RunCoverage", open, "One run's coverage.",
      field("runId", &T::run_id, required),
      field("startedAt", &T::started_at, required, "When it started, in milliseconds."),
      field("tiers", &T::tiers, required, "Each tier, in the order runs check them."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::coverage::RunCoverage);
template <>
inline constexpr auto description<plovern_lib::coverage::TierCost> = [] {
  using T = plovern_lib::coverage::TierCost;
  return record<T>("plovern_lib::coverage::TierCost", open,
      "What checking a tier in full costs a run, and how much of it the run budget covers.",
      field("tier", &T::tier, required),
      field("leads", &T::leads, required, "Its leads, as the latest run planned them."),
      field("checkUsd", &T::check_usd, required,
            "What one check of a lead of it costs, in US dollars, as checks cost lately."),
      field("cumulativeUsd", &T::cumulative_usd, required,
            "What checking every lead of it, and of the tiers before it, costs a run."),
      field("covered", &T::covered, required,
            "How many of its leads the run budget as set now affords, once the tiers before it are\n"
            "paid for."),
      field("coveredPercent", &T::covered_percent, optional,
            "Those leads' share of the tier, a whole percent rounded down; `None` for a tier with no\n"
            "leads, which has nothing to cover."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::coverage::TierCost);
template <>
inline constexpr auto description<plovern_lib::coverage::BudgetCoverage> = [] {
  using T = plovern_lib::coverage::BudgetCoverage;
  return record<T>("plovern_lib::coverage::BudgetCoverage", open,
      "How far the run budget goes. See the module's doc.",
      field("budgetUsd", &T::budget_usd, required, "What one run may spend, as set now, in US dollars."),
      field("runs", &T::runs, required,
            "The runs that recorded tiers, oldest first: each tier's leads planned and checked."),
      field("costs", &T::costs, required,
            "What each tier costs a run, in the order runs check them, each adding to those before,\n"
            "and how much of it the run budget covers; empty before any run recorded tiers."),
      field("stages", &T::stages, required,
            "Each stage's leads now, and how many of them the runs checked over the same days\n"
            "(docs/warm.md, §7), as the API counts them; empty until [`measure_coverage`]'s caller\n"
            "adds them."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::coverage::BudgetCoverage);
// clang-format on
}  // namespace plovern_core::json
