#pragma once

// The check of one lead within a run: for each of its source plans, record a
// scrape, run the source's actor with the plan's estimate as the charge
// limit, read the items into activities and report them with what they cost,
// or report the failure. What a plan asks for and what it may cost is worked
// out here too, so the run's plan and the check's booking use one formula.

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/apify/apify.h"
#include "desktop/apify/items.h"
#include "desktop/cloud/client.h"
#include "desktop/models/leads.h"
#include "json/json.h"
#include "priority/tier.h"
#include "scrapes/scrapes.h"

namespace plovern_lib::monitor {

using plovern_core::json::Json;
using plovern_core::priority::Tier;
using plovern_core::scrapes::Source;

// US dollars: starting an actor run, each item, and the least a posts check
// is charged.
inline constexpr double actor_start_usd = 0.00005;
inline constexpr double item_usd = 0.002;
inline constexpr double least_posts_usd = 0.001;
// Each profile the details actor reads; it has no start fee or least charge.
inline constexpr double details_item_usd = 0.004;

inline constexpr std::int64_t hour_ms = 3'600'000;
inline constexpr std::int64_t day_ms = 86'400'000;

// The window a plan reads: from `since` (a long one, over 24 hours, marked
// apart), or none for the first look-up of a lead.
enum class WindowKind : std::uint8_t { since = 0, long_since = 1, look_up = 2 };

struct SourcePlan {
  // What the run expects Apify to charge; also the actor run's charge limit.
  double estimate = 0;
  std::int64_t since = 0;
  WindowKind window = WindowKind::since;
  std::uint32_t items = 0;
  Source source = Source::posts;
  bool operator==(const SourcePlan&) const = default;
};

// What a plan reads of a run's candidate.
struct PlanFacts {
  std::optional<std::int64_t> checked_at;
  std::optional<std::int64_t> posted_at;
  bool looked_up = false;
};

// The charge for `items` items of a source, by the formula both the plan
// and the booking use.
double charge_for(Source source, std::uint64_t items);

// One plan per source of the run, in its order; a lead with no known post
// that was never looked up gets one posts look-up instead. `posts_per_lead`
// is the org's setting, `now` the run's start.
std::vector<SourcePlan> make_source_plans(const PlanFacts& facts, const std::vector<Source>& sources,
                                          std::uint32_t posts_per_lead, std::int64_t now);

// Unix milliseconds in RFC 3339, UTC, with milliseconds: "2026-10-04T08:00:00.000Z".
std::string rfc3339_utc(std::int64_t ms);
// The actor of each source.
std::string_view actor_of(Source source);
// Where a plan's items start: `since`, or 60 days before now for a look-up.
std::int64_t plan_cutoff(const SourcePlan& plan, std::int64_t now);
// "24h", "week" or "month" for the comments and reactions actors.
std::string_view posted_limit(const SourcePlan& plan, std::int64_t now);
// The actor's input, its members in the actor's order.
Json actor_input(const SourcePlan& plan, std::string_view lead_url, std::int64_t now);

// What a finished plan books: the formula on the items Apify returned, or
// Apify's own figure when larger.
double booked_cost(Source source, std::uint64_t items, std::optional<double> usage_total_usd);

// False for an item whose query names another profile than the lead's.
bool item_for_lead(Source source, const Json& item, std::string_view lead_url);

// The lead as the activities show them.
struct LeadSeen {
  std::optional<std::string> name;
  std::optional<std::string> picture_url;
  std::optional<std::string> headline;
  bool operator==(const LeadSeen&) const = default;
};
LeadSeen lead_seen(const std::vector<apify::ScrapedActivity>& activities);

// The most activities one report carries.
inline constexpr std::size_t report_cap = 100;

// {costUsd, lead, lookedUp, activities}; the activities past the cap are
// left out. Throws only if an item's text cannot be written.
Json results_body(double cost_usd, const LeadSeen& lead, bool looked_up,
                  const std::vector<apify::ScrapedActivity>& activities);
Json write_target(const std::optional<models::activities::Target>& target);
Json write_engagement(const std::optional<apify::ScrapedEngagement>& engagement);

// What one check planned and booked, in US dollars.
struct CheckCost {
  double planned = 0;
  double booked = 0;
  bool operator==(const CheckCost&) const = default;
};

struct CheckInputs {
  models::leads::Lead lead;
  std::vector<SourcePlan> plans;
  Tier tier = Tier::fresh;
  std::int64_t now = 0;
  std::string run_id;
  cloud::OrgSession session;
  const apify::ApifyClient* apify = nullptr;
  // Raised when the server refuses a new scrape (409): the run stops taking leads.
  std::function<void()> stop_run;
  // Where the actor run's id is reported from without being waited for;
  // the task pool unless a test says otherwise.
  std::function<void(std::function<void()>)> detach;
};

// Every plan is tried in order; a failure is settled inside its plan.
CheckCost check_lead_activity(const CheckInputs& in, std::stop_token stop = {});

}  // namespace plovern_lib::monitor
