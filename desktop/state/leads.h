#pragma once

// The leads query over the organisation's snapshot of leads in run order.

#include <stop_token>

#include "desktop/monitor/order.h"
#include "desktop/result.h"
#include "desktop/leads/search.h"

namespace plovern_lib {
class AppState;
using SharedSnapshot = std::shared_ptr<const search::LeadsSnapshot>;

namespace state {

// How long a snapshot serves every query.
inline constexpr std::chrono::seconds snapshot_lifetime{20};

// The snapshot for this moment: the kept one while younger than 20 seconds
// on the steady clock, else one fetch (leads, candidates and tags at once)
// shared by every caller that asks meanwhile.
Result<SharedSnapshot> fetch_leads_and_candidates(AppState& state, std::stop_token stop = {});

// The candidates in run order, each with its band and tier at `now`.
std::vector<search::RankedLead> ranked_leads(std::vector<remote::leads::Candidate> candidates,
                                             const std::vector<std::string>& ranked_tags, std::int64_t now,
                                             const monitor::LocalDay& local_day);

Result<search::Page> list_leads(AppState& state, const search::Query& query, std::stop_token stop = {});
// The counts of the matching leads by tier and band; the query's tiers,
// importance, order, cursor and limit do not count.
Result<search::Counts> count_leads(AppState& state, const search::Query& query, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
