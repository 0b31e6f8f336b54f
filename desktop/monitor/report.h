/*
 * Holds the report's plain value types, then describes each to the JSON layer, which reads and
 * writes them by those descriptions. Coverage and News are described before Report, whose lists
 * hold them. sum_up_report fills the types from a run and its checks, and the codecs declared here
 * are defined in report.cpp.
 */
#pragma once

// A run summed up from its checks: how far its budget went, by tier, and
// what it found.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/runs.h"
#include "desktop/models/scrapes.h"
#include "json/describe.h"
#include "priority/tier.h"

namespace plovern_lib::report {

using plovern_core::priority::Tier;

// How much of one tier a run reached.
struct Coverage {
  Tier tier = Tier::fresh;
  // sum_up_report fills this type by position, as tier, planned, checked. The two counts have the
  // same type, so swapping these members would swap the numbers without an error.
  std::uint32_t planned = 0;
  std::uint32_t checked = 0;
  bool operator==(const Coverage&) const = default;
};

// A lead a run found something new for, and how many.
struct News {
  std::string leadId;
  // At least 1 in a report: leads whose checks added nothing are left out of the news.
  std::int64_t added = 0;
  bool operator==(const News&) const = default;
};

// Counts of leads and sums over checks stand side by side here. A lead checked for posts and
// comments is one in `checked`, but both checks add to `found`, `added` and `costUsd`.
struct Report {
  std::optional<std::uint32_t> planned;
  std::uint32_t checked = 0;
  // Set exactly when `planned` is, and never below 0.
  std::optional<std::uint32_t> notReached;
  // Overlaps with `checked`: a lead whose posts check failed is in both.
  std::uint32_t failed = 0;
  std::int64_t found = 0;
  std::int64_t added = 0;
  // A check without a known cost adds nothing, so the sum can be lower than the real charge.
  double costUsd = 0;
  // Either empty or one entry for each of the four tiers, with those that planned no lead
  // included.
  std::vector<Coverage> tiers;
  std::vector<News> news;
  bool operator==(const Report&) const = default;
};

// The leads a run reached are those whose posts it asked for; counts of
// distinct leads stop at 4294967295.
Report sum_up_report(const models::runs::Run& run, const std::vector<models::scrapes::Scrape>& checks);

}  // namespace plovern_lib::report

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::report::Coverage> = [] {
  using T = plovern_lib::report::Coverage;
  return record<T>("plovern_lib::report::Coverage", json::open, "How much of one tier a run reached.",
                   field("tier", &T::tier, json::required), field("planned", &T::planned, json::required),
                   field("checked", &T::checked, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::report::Coverage);
template <>
inline constexpr auto description<plovern_lib::report::News> = [] {
  using T = plovern_lib::report::News;
  // The quoted names are the JSON keys and stand apart from the members they point to, so renaming
  // a member leaves the JSON as it is.
  return record<T>("plovern_lib::report::News", json::open,
                   "A lead a run found something new for, and how many.",
                   field("leadId", &T::leadId, json::required), field("added", &T::added, json::required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::report::News);
template <>
inline constexpr auto description<plovern_lib::report::Report> = [] {
  using T = plovern_lib::report::Report;
  return record<T>(
      "plovern_lib::report::Report", json::open, "A run, summed up. See the module's doc.",
      field("planned", &T::planned, json::optional,
            "The leads it set out to check; `None` for the runs before runs recorded it."),
      field("checked", &T::checked, json::required, "The leads it reached: those whose posts it asked for."),
      field(
          "notReached", &T::notReached, json::optional,
          "The leads planned but not reached, as the run's budget ran out first; `None` when\n`planned` is."),
      field("failed", &T::failed, json::required, "The leads with at least one check that failed."),
      field("found", &T::found, json::required,
            "Activities found, and how many of those were new, across its checks."),
      field("added", &T::added, json::required),
      field("costUsd", &T::costUsd, json::required,
            "What Apify charged for its checks, in US dollars, as far as it said."),
      field(
          "tiers", &T::tiers, json::required,
          "Each tier, in the order the run checks them: how many it planned and how many it\nreached. Empty "
          "for the runs before runs recorded tiers."),
      field("news", &T::news, json::required, "The leads with something new, the most first."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::report::Report);
}  // namespace plovern_core::json
