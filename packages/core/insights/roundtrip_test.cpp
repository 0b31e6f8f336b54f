// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "insights/answer.h"

namespace plovern_core::json::roundtrip {
namespace {
using InsightsRecords =
    ::testing::Types<insights::weeks::Week, insights::times::Slot, insights::times::BestTime,
                     insights::works::Group, insights::works::WhatWorks, insights::top::Ranked,
                     insights::top::Top, insights::Insights>;
INSTANTIATE_TYPED_TEST_SUITE_P(Insights, RecordRoundTrip, InsightsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
