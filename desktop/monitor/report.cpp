/*
 * Works out a run's report from the run's plan and the list of its checks, without any state of
 * its own. Leads are counted as distinct ids, since a lead can have several checks, while amounts
 * are added up check by check. The plan gives the totals and tiers to compare with, and the sums
 * per lead become the news.
 */
#include "desktop/monitor/report.h"

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::report::Coverage);
PLOVERN_JSON_CODEC(plovern_lib::report::News);
PLOVERN_JSON_CODEC(plovern_lib::report::Report);
}  // namespace plovern_core::json

namespace plovern_lib::report {

namespace {

using models::scrapes::Scrape;
using models::scrapes::Source;
using models::scrapes::Status;

// Stops at the largest 32-bit number instead of wrapping round to a small one.
std::uint32_t capped(std::size_t n) {
  return std::uint32_t(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::uint32_t distinct_leads(const std::vector<Scrape>& checks, auto keep) {
  // The views point into `checks`, which outlives the set.
  std::set<std::string_view> leads;
  for (const auto& c : checks)
    if (keep(c)) leads.insert(c.lead_id);
  return capped(leads.size());
}

bool is_posts(const Scrape& c) {
  return c.source == Source::posts;
}

}  // namespace

Report sum_up_report(const models::runs::Run& run, const std::vector<Scrape>& checks) {
  Report r;
  if (run.planned) {
    // A negative plan counts as 0.
    const std::int64_t planned =
        std::clamp<std::int64_t>(*run.planned, 0, std::numeric_limits<std::uint32_t>::max());
    r.planned = std::uint32_t(planned);
  }
  r.checked = distinct_leads(checks, is_posts);
  // The numbers are unsigned, so a plain difference would wrap when more leads were checked than
  // planned. Planned 21 and checked 12 give 9; planned 5 and checked 6 give 0.
  if (r.planned) r.notReached = *r.planned > r.checked ? *r.planned - r.checked : 0;
  r.failed = distinct_leads(checks, [](const Scrape& c) { return c.status == Status::failed; });
  std::map<std::string_view, std::int64_t> added_by_lead;
  for (const auto& c : checks) {
    r.found += c.found.value_or(0);
    r.added += c.added.value_or(0);
    r.costUsd += c.cost_usd.value_or(0);
    // Sums over a lead's sources: 3 new posts and 2 new comments make 5.
    added_by_lead[c.lead_id] += c.added.value_or(0);
  }
  if (run.planned_tiers) {
    const auto& t = *run.planned_tiers;
    const std::pair<Tier, std::uint32_t> planned[] = {
        {Tier::fresh, t.fresh}, {Tier::active, t.active}, {Tier::quiet, t.quiet}, {Tier::dormant, t.dormant}};
    for (const auto& [tier, count] : planned) {
      const auto reached =
          distinct_leads(checks, [tier](const Scrape& c) { return is_posts(c) && c.tier == tier; });
      r.tiers.push_back({tier, count, reached});
    }
  }
  for (const auto& [lead, added] : added_by_lead)
    if (added >= 1) r.news.push_back({std::string(lead), added});
  // The map gave the leads in byte order; a stable sort keeps it for equal sums.
  std::ranges::stable_sort(r.news, [](const News& a, const News& b) { return a.added > b.added; });
  return r;
}

}  // namespace plovern_lib::report
