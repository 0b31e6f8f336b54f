// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "metrics/metrics.h"

namespace plovern_core::json::roundtrip {
namespace {
using MetricsRecords = ::testing::Types<metrics::Metrics, metrics::PostMetrics>;
INSTANTIATE_TYPED_TEST_SUITE_P(Metrics, RecordRoundTrip, MetricsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
