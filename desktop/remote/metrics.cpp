/*
 * Builds the paths for the figures and sends the GETs that read them. A caller builds a path
 * first, checks that it got one when an id is involved, and hands it to the matching fetch, which
 * sends it as it stands. The fetches pass the CloudError on, so a caller can still tell the kinds
 * of failure apart.
 */
#include "desktop/remote/metrics.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::metrics {

using cloud::CloudError;
using cloud::Method;

// Neither the sign nor the order of the bounds is checked: 0 and 5 give
// "/insights?after=0&before=5", and 5 and 0 are written just as readily.
std::string insights_path(std::int64_t after, std::int64_t before) {
  return cloud::build_query_string("/insights",
                                   {{"after", std::to_string(after)}, {"before", std::to_string(before)}});
}

// Only the id can make this fail, as the other segments are fixed words; test the optional before
// passing its string to fetch_channel_stats.
std::optional<std::string> channel_stats_path(std::string_view channel) {
  return cloud::PathBuilder().word("channels").id(channel).word("stats").build();
}

std::optional<std::string> publication_metrics_path(std::string_view id) {
  return cloud::PathBuilder().word("publications").id(id).word("metrics").build();
}

std::expected<plovern_core::insights::Insights, CloudError> fetch_insights(const cloud::OrgSession& session,
                                                                           std::string_view path,
                                                                           std::stop_token stop) {
  return cloud::request_org_json<plovern_core::insights::Insights>(session, Method::get, path, std::nullopt,
                                                                   stop);
}

std::expected<plovern_core::metrics::ChannelStats, CloudError> fetch_channel_stats(
    const cloud::OrgSession& session, std::string_view path, std::stop_token stop) {
  return cloud::request_org_json<plovern_core::metrics::ChannelStats>(session, Method::get, path,
                                                                      std::nullopt, stop);
}

std::expected<plovern_core::metrics::PublicationMetrics, CloudError> fetch_publication_metrics(
    const cloud::OrgSession& session, std::string_view path, std::stop_token stop) {
  return cloud::request_org_json<plovern_core::metrics::PublicationMetrics>(session, Method::get, path,
                                                                            std::nullopt, stop);
}

}  // namespace plovern_lib::remote::metrics
