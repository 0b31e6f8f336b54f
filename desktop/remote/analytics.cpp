/*
 * Fetches the facts behind the analytics reports and decodes them into the header's structs. Each
 * public function supplies a path and a result type to fetch_facts_since, which builds the query
 * and makes the GET for the session's organization.
 */
#include "desktop/remote/analytics.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_core::json {
// These entries match the PLOVERN_JSON_CODEC_DECLARE lines in the header one for one and in the
// same order; keep the two lists in step when a type is added or dropped.
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::DayCharge);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::LeadDay);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::CostFacts);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::Collected);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::Standing);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::EngagementFacts);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::Checks);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::CoverageFacts);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::Spent);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::Research);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::Lookup);
PLOVERN_JSON_CODEC(plovern_lib::remote::analytics::UsageFacts);
}  // namespace plovern_core::json

namespace plovern_lib::remote::analytics {

namespace {

// The facts since a local midnight: one shared GET of "/analytics/{what}".
template <class T>
Result<T> fetch_facts_since(const cloud::OrgSession& session, const char* path, std::int64_t since,
                            std::optional<std::int64_t> offset, std::stop_token stop) {
  std::vector<cloud::QueryPair> query = {{"since", std::to_string(since)}};
  // The test is for presence, not for zero: an offset of 0 is still sent as offset=0.
  if (offset) query.emplace_back("offset", std::to_string(*offset));
  return cloud::get_org_json<T>(session, cloud::build_query_string(path, query), stop);
}

}  // namespace

Result<CostFacts> fetch_cost_facts(const cloud::OrgSession& session, std::int64_t since, std::int64_t offset,
                                   std::stop_token stop) {
  // The only one of the four reads that sends an offset; its rows are by local day.
  return fetch_facts_since<CostFacts>(session, "/analytics/costs", since, offset, stop);
}

Result<EngagementFacts> fetch_engagement_facts(const cloud::OrgSession& session, std::int64_t since,
                                               std::stop_token stop) {
  // With nullopt the query holds since alone, not an empty offset.
  return fetch_facts_since<EngagementFacts>(session, "/analytics/engagement", since, std::nullopt, stop);
}

Result<CoverageFacts> fetch_coverage_facts(const cloud::OrgSession& session, std::int64_t since,
                                           std::stop_token stop) {
  return fetch_facts_since<CoverageFacts>(session, "/analytics/coverage", since, std::nullopt, stop);
}

Result<UsageFacts> fetch_usage_facts(const cloud::OrgSession& session, std::int64_t since,
                                     std::stop_token stop) {
  // The result type is spelled out because no argument carries it; it selects what the answer is
  // decoded into.
  return fetch_facts_since<UsageFacts>(session, "/analytics/usage", since, std::nullopt, stop);
}

}  // namespace plovern_lib::remote::analytics
