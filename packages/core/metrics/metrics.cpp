// The codecs of the records described in metrics.h, compiled once here.

#include "metrics/metrics.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(metrics::Unmeasured);
PLOVERN_JSON_CODEC(metrics::Metrics);
PLOVERN_JSON_CODEC(metrics::PostMetrics);
PLOVERN_JSON_CODEC(metrics::ChannelStats);
PLOVERN_JSON_CODEC(metrics::PublicationMetrics);
}  // namespace plovern_core::json
