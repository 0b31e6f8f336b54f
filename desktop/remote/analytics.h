/*
 * Defines the value types behind the reports and, further down, the JSON description of each.
 * Every fetch function returns one top-level struct, which holds lists of the smaller row structs.
 * The descriptions tie the camelCase keys of the answers to the snake_case members through member
 * pointers, so each stands after its struct, and a row type is described before the struct that
 * holds it. A member added to a struct also needs an entry in its description, or decoding leaves
 * it at its default.
 */
#pragma once

// The facts the four analytics reports are grouped from, as the server
// answers them under "/analytics": costs, engagement, coverage and usage.
// Each read is one shared GET; the grouping happens on the caller's task.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/runs.h"
#include "desktop/remote/stages.h"
#include "desktop/result.h"
#include "json/describe.h"
#include "priority/tier.h"
#include "proposals/status.h"
#include "scrapes/scrapes.h"

namespace plovern_lib::remote::analytics {

using plovern_core::priority::Tier;
using plovern_core::scrapes::Source;

// What Apify charged for one lead's checks started on one local day.
struct DayCharge {
  std::string lead_id;
  // Kept as the server's text; it is only required to be present, and nothing here checks its
  // form.
  std::string day;
  // Dollars as a fraction, so 0.25 is 25 cents, while the run budgets below are whole cents.
  double usd = 0;
  // The number of checks that usd pays for; a mean price needs a guard against 0.
  std::int64_t checks = 0;
  bool operator==(const DayCharge&) const = default;
};

// A local day on which a lead did something.
struct LeadDay {
  std::string lead_id;
  std::string day;
  // What is counted depends on the list the row stands in, as CostFacts uses this type for both
  // posted and responded.
  std::int64_t count = 0;
  bool operator==(const LeadDay&) const = default;
};

// What the costs read returns. The lists are separate, so setting a charge beside a lead's
// activity means matching both lead_id and day, and a pair found in one list may be absent from
// the others.
struct CostFacts {
  std::vector<DayCharge> charges;
  std::vector<LeadDay> posted;
  std::vector<LeadDay> responded;
  // The order of rows counts and the dollar amounts are compared exactly, so the same rows in
  // another order are unequal.
  bool operator==(const CostFacts&) const = default;
};

// One collected activity and what became of it so far.
struct Collected {
  std::int64_t at = 0;
  // Empty is a case of its own, apart from each Status value, so test it before reading.
  std::optional<plovern_core::proposals::Status> proposal;
  // The type lets several of these flags be true at once; a report that puts each activity in a
  // single group has to choose which flag wins.
  bool commented = false;
  bool engaged = false;
  bool scheduled = false;
  bool settled = false;
  bool operator==(const Collected&) const = default;
};

// One lead's standing over the span, removed leads included.
struct Standing {
  std::int64_t added_at = 0;
  // Empty for a lead that was not removed, which must not be read as a time of 0.
  std::optional<std::int64_t> removed_at;
  bool active = false;
  // These share names with the flags of Collected but speak of the lead, not of a single activity.
  bool engaged = false;
  bool commented = false;
  bool responded = false;
  bool operator==(const Standing&) const = default;
};

// What the engagement read returns. Neither Collected nor Standing carries a lead id, so the two
// lists cannot be joined and each has to be counted on its own.
struct EngagementFacts {
  std::vector<Collected> collected;
  std::vector<Standing> standings;
  std::vector<stages::StageMoveCount> stage_moves;
  bool operator==(const EngagementFacts&) const = default;
};

// One run's Apify checks of one tier from one source.
struct Checks {
  // Repeats across rows: a run that checked two tiers from one source has two rows, so a run's
  // total is the sum over its run_id.
  std::string run_id;
  // The starting values of tier and source only keep a fresh object defined; both keys are
  // required, so a decoded row holds what the server sent.
  Tier tier = Tier::fresh;
  Source source = Source::posts;
  std::int64_t scrapes = 0;
  std::int64_t leads = 0;
  std::int64_t charged = 0;
  // Dollars, where CoverageFacts::run_budget_cents is in cents: 1.5 here is 150 there.
  double cost_usd = 0;
  bool operator==(const Checks&) const = default;
};

// What the coverage read returns. Decoding does not match the run_id of the checks against the
// runs, so a search for a row's run must cope with finding none.
struct CoverageFacts {
  // One figure for the whole answer, not one for each run.
  std::uint32_t run_budget_cents = 0;
  std::vector<models::runs::Run> runs;
  std::vector<Checks> checks;
  std::vector<stages::StageCoverage> stages;
  bool operator==(const CoverageFacts&) const = default;
};

// What one run spent.
struct Spent {
  std::string run_id;
  std::int64_t started_at = 0;
  // Dollars; scale before comparing with UsageFacts::run_budget_cents, as 2.5 spent is 250 cents.
  double spent_usd = 0;
  bool operator==(const Spent&) const = default;
};

// One research the agent ran on a LinkedIn profile.
struct Research {
  std::string profile_url;
  bool details = false;
  std::uint32_t posts = 0;
  std::uint32_t comments = 0;
  std::uint32_t returned = 0;
  // Empty means that no cost was given, which is not the same as a cost of 0; Lookup always has
  // one.
  std::optional<double> cost_usd;
  std::int64_t created_at = 0;
  bool operator==(const Research&) const = default;
};

// One look-up of a company on HarvestAPI.
struct Lookup {
  std::string linkedin_url;
  double cost_usd = 0;
  std::int64_t created_at = 0;
  bool operator==(const Lookup&) const = default;
};

// What the usage read returns. Researches and lookups carry a time but no run_id, so this data
// alone cannot charge their cost to a run.
struct UsageFacts {
  std::uint32_t run_budget_cents = 0;
  std::vector<Spent> runs;
  std::vector<Research> researches;
  std::vector<Lookup> lookups;
  bool operator==(const UsageFacts&) const = default;
};

// GET /analytics/costs?since=&offset=
Result<CostFacts> fetch_cost_facts(const cloud::OrgSession& session, std::int64_t since, std::int64_t offset,
                                   std::stop_token stop = {});
// GET /analytics/engagement?since=
Result<EngagementFacts> fetch_engagement_facts(const cloud::OrgSession& session, std::int64_t since,
                                               std::stop_token stop = {});
// GET /analytics/coverage?since=
Result<CoverageFacts> fetch_coverage_facts(const cloud::OrgSession& session, std::int64_t since,
                                           std::stop_token stop = {});
// GET /analytics/usage?since=
Result<UsageFacts> fetch_usage_facts(const cloud::OrgSession& session, std::int64_t since,
                                     std::stop_token stop = {});

}  // namespace plovern_lib::remote::analytics

namespace plovern_core::json {
// clang-format off
template <>
inline constexpr auto description<plovern_lib::remote::analytics::DayCharge> = [] {
  using T = plovern_lib::remote::analytics::DayCharge;
  // The quoted names are the keys in the answer, so lead_id is read from "leadId". The records
  // here are marked open, where the one for priority::Tiers is closed.
  return record<T>("plovern_lib::remote::analytics::DayCharge", open, "",
      field("leadId", &T::lead_id, required), field("day", &T::day, required),
      field("usd", &T::usd, required), field("checks", &T::checks, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::DayCharge);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::LeadDay> = [] {
  using T = plovern_lib::remote::analytics::LeadDay;
  return record<T>("plovern_lib::remote::analytics::LeadDay", open, "",
      field("leadId", &T::lead_id, required), field("day", &T::day, required),
      field("count", &T::count, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::LeadDay);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::CostFacts> = [] {
  using T = plovern_lib::remote::analytics::CostFacts;
  // A span without activity must still arrive as three empty arrays, since a missing key is an
  // error.
  return record<T>("plovern_lib::remote::analytics::CostFacts", open, "",
      field("charges", &T::charges, required), field("posted", &T::posted, required),
      field("responded", &T::responded, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::CostFacts);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::Collected> = [] {
  using T = plovern_lib::remote::analytics::Collected;
  // Only the proposal may be left out, in line with its std::optional member; a false flag has to
  // be sent as false.
  return record<T>("plovern_lib::remote::analytics::Collected", open, "",
      field("at", &T::at, required), field("proposal", &T::proposal, optional),
      field("commented", &T::commented, required), field("engaged", &T::engaged, required),
      field("scheduled", &T::scheduled, required), field("settled", &T::settled, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::Collected);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::Standing> = [] {
  using T = plovern_lib::remote::analytics::Standing;
  return record<T>("plovern_lib::remote::analytics::Standing", open, "",
      field("addedAt", &T::added_at, required), field("removedAt", &T::removed_at, optional),
      field("active", &T::active, required), field("engaged", &T::engaged, required),
      field("commented", &T::commented, required), field("responded", &T::responded, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::Standing);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::EngagementFacts> = [] {
  using T = plovern_lib::remote::analytics::EngagementFacts;
  // stageMoves is defaulted, so an answer without it decodes to an empty list, while the other two
  // lists must be there.
  return record<T>("plovern_lib::remote::analytics::EngagementFacts", open, "",
      field("collected", &T::collected, required), field("standings", &T::standings, required),
      field("stageMoves", &T::stage_moves, defaulted));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::EngagementFacts);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::Checks> = [] {
  using T = plovern_lib::remote::analytics::Checks;
  // A tier outside the four known names fails the decode and does not fall back to the member's
  // starting value, Tier::fresh.
  return record<T>("plovern_lib::remote::analytics::Checks", open, "",
      field("runId", &T::run_id, required), field("tier", &T::tier, required),
      field("source", &T::source, required), field("scrapes", &T::scrapes, required),
      field("leads", &T::leads, required), field("charged", &T::charged, required),
      field("costUsd", &T::cost_usd, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::Checks);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::CoverageFacts> = [] {
  using T = plovern_lib::remote::analytics::CoverageFacts;
  // An answer may omit stages, which then stays empty, but runs and checks must be present even
  // when they hold nothing.
  return record<T>("plovern_lib::remote::analytics::CoverageFacts", open, "",
      field("runBudgetCents", &T::run_budget_cents, required), field("runs", &T::runs, required),
      field("checks", &T::checks, required), field("stages", &T::stages, defaulted));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::CoverageFacts);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::Spent> = [] {
  using T = plovern_lib::remote::analytics::Spent;
  return record<T>("plovern_lib::remote::analytics::Spent", open, "",
      field("runId", &T::run_id, required), field("startedAt", &T::started_at, required),
      field("spentUsd", &T::spent_usd, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::Spent);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::Research> = [] {
  using T = plovern_lib::remote::analytics::Research;
  // costUsd is the one key that may be absent; the counts must be sent even when they are 0.
  return record<T>("plovern_lib::remote::analytics::Research", open, "",
      field("profileUrl", &T::profile_url, required), field("details", &T::details, required),
      field("posts", &T::posts, required), field("comments", &T::comments, required),
      field("returned", &T::returned, required), field("costUsd", &T::cost_usd, optional),
      field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::Research);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::Lookup> = [] {
  using T = plovern_lib::remote::analytics::Lookup;
  return record<T>("plovern_lib::remote::analytics::Lookup", open, "",
      field("linkedinUrl", &T::linkedin_url, required), field("costUsd", &T::cost_usd, required),
      field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::Lookup);
template <>
inline constexpr auto description<plovern_lib::remote::analytics::UsageFacts> = [] {
  using T = plovern_lib::remote::analytics::UsageFacts;
  // Nothing is optional or defaulted at this level: an idle span still needs the budget and three
  // empty arrays.
  return record<T>("plovern_lib::remote::analytics::UsageFacts", open, "",
      field("runBudgetCents", &T::run_budget_cents, required), field("runs", &T::runs, required),
      field("researches", &T::researches, required), field("lookups", &T::lookups, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::analytics::UsageFacts);
// clang-format on
}  // namespace plovern_core::json
