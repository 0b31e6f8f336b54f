#pragma once

// Publora's figures as the server reads them at each call: a period's
// content insights, a channel's totals and a publication's posts.

#include <cstdint>
#include <expected>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "desktop/cloud/client.h"
#include "insights/answer.h"
#include "metrics/metrics.h"

namespace plovern_lib::remote::metrics {

// "/insights?after=…&before=…", both always written as decimal integers.
std::string insights_path(std::int64_t after, std::int64_t before);
// "/channels/{channel}/stats" and "/publications/{id}/metrics"; none for an
// id that cannot be a path segment.
std::optional<std::string> channel_stats_path(std::string_view channel);
std::optional<std::string> publication_metrics_path(std::string_view id);

// GETs read strictly into their closed records; the error kept whole.
std::expected<plovern_core::insights::Insights, cloud::CloudError> fetch_insights(
    const cloud::OrgSession& session, std::string_view path, std::stop_token stop = {});
std::expected<plovern_core::metrics::ChannelStats, cloud::CloudError> fetch_channel_stats(
    const cloud::OrgSession& session, std::string_view path, std::stop_token stop = {});
std::expected<plovern_core::metrics::PublicationMetrics, cloud::CloudError> fetch_publication_metrics(
    const cloud::OrgSession& session, std::string_view path, std::stop_token stop = {});

}  // namespace plovern_lib::remote::metrics
