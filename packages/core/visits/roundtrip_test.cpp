// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "visits/member.h"

namespace plovern_core::json::roundtrip {
namespace {
using VisitsRecords =
    ::testing::Types<visits::SourceCounts, visits::VisitCountsOfKind, visits::DayProfileCounts,
                     visits::PartCounts, visits::EngagementCounts, visits::ProfileCounts, visits::VisitLimits,
                     visits::VisitLevels, visits::MemberVisits>;
INSTANTIATE_TYPED_TEST_SUITE_P(Visits, RecordRoundTrip, VisitsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
