/*
 * Offers the reports as plain calls on the application state, each answering with the whole report
 * or with one sentence saying why it failed. The engagement and usage results are put together
 * here from parts made elsewhere, while costs and coverage return types of their own headers. The
 * descriptions below tie the fields of the two local types to their JSON names, and the codecs
 * declared after them are defined in analytics.cpp.
 */
#pragma once

// The four analytics reports, each read once from the server and grouped in
// the computer's local calendar: costs, engagement, coverage and usage. The
// window's commands and the agent's tools await these.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "desktop/analytics/costs.h"
#include "desktop/analytics/coverage.h"
#include "desktop/analytics/engagement.h"
#include "desktop/analytics/usage.h"
#include "desktop/priority/tiers.h"
#include "desktop/remote/stages.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
// A declaration is enough here because the state is only passed by reference.
class AppState;

namespace state {

// The parts cover different times: days and stage_moves follow the range asked for, while tiers
// shows the list as it stands now.
struct Analytics {
  // One entry for each day of the range; a day on which nothing was collected is there with zeros.
  std::vector<analytics::Day> days;
  analytics::leads::Leads leads;
  priority::Tiers tiers;
  std::vector<remote::stages::StageMoveCount> stage_moves;
  bool operator==(const Analytics&) const = default;
};

struct Usage {
  // Dollars, although the server sends whole cents.
  double budget_usd = 0;
  // One entry per run, unlike the two lists below, which have one per date.
  std::vector<budget::RunSpend> runs;
  std::vector<budget::ResearchDay> research;
  std::vector<budget::LookupDay> lookups;
  bool operator==(const Usage&) const = default;
};

// The most days a report looks back; `days` is kept within 1 to this before
// any date arithmetic.
inline constexpr std::uint32_t most_report_days = 365;
// The result counts today, so 1 means today alone.
std::uint32_t report_days(std::uint32_t days);

Result<analytics::costs::Costs> costs(AppState& state, std::stop_token stop = {});
// Fails when either the facts or the ranked leads cannot be read; no half-filled report is
// returned.
Result<Analytics> analytics(AppState& state, std::uint32_t days, std::stop_token stop = {});
Result<coverage::BudgetCoverage> coverage(AppState& state, std::uint32_t days, std::stop_token stop = {});
Result<Usage> usage(AppState& state, std::uint32_t days, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::state::Analytics> = [] {
  using T = plovern_lib::state::Analytics;
  // The quoted names are the JSON keys. This type keeps the underscore in stage_moves, and the
  // test of the whole report compares that text exactly.
  return record<T>("plovern_lib::state::Analytics", open,
      "The Analytics screen: how engagement went, day by day, oldest first, and how the list of\n"
      "leads is doing over the same days (src/analytics/leads).",
      field("days", &T::days, required), field("leads", &T::leads, required),
      field("tiers", &T::tiers, required,
            "The leads on the list now in each tier, as a run would order them now (src/priority):\n"
            "the same tiers as the Runs screen and the Leads screen's tabs."),
      field("stage_moves", &T::stage_moves, required,
            "The user's leads counted by the stage each was in when the days began and the one it is\n"
            "in now (docs/warm.md), those that stayed included: the stage flow."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Analytics);
template <>
inline constexpr auto description<plovern_lib::state::Usage> = [] {
  using T = plovern_lib::state::Usage;
  // The key budgetUsd differs from the member budget_usd, so renaming the member leaves the JSON
  // as it was.
  return record<T>("plovern_lib::state::Usage", open,
      "What each run spent on Apify, against the run budget, and the research the agent ran, day by\n"
      "day, which the budget does not cover: the usage chart (src/budget).",
      field("budgetUsd", &T::budget_usd, required, "What one run may spend, in US dollars, as set now."),
      field("runs", &T::runs, required,
            "What each run's checks were charged, the runs of the last days, oldest first."),
      field("research", &T::research, required,
            "The research the agent ran on profiles (src/research), day by day over the same days,\n"
            "today last."),
      field("lookups", &T::lookups, required,
            "The companies looked up on HarvestAPI (src/companies), day by day over the same days,\n"
            "today last."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::Usage);
// clang-format on
}  // namespace plovern_core::json
