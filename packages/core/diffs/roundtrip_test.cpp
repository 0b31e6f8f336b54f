// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "diffs/diff.h"

namespace plovern_core::json::roundtrip {
namespace {
using DiffsRecords = ::testing::Types<diffs::Placed, diffs::Group, diffs::File, diffs::Diff, diffs::Viewed,
                                      diffs::Snapshot, diffs::PullFiles, diffs::Content, diffs::Diffs>;
INSTANTIATE_TYPED_TEST_SUITE_P(Diffs, RecordRoundTrip, DiffsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
