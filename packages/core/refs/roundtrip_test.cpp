// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "refs/ref.h"

namespace plovern_core::json::roundtrip {
namespace {
using RefsRecords = ::testing::Types<refs::RefFile, refs::Author, refs::Counts, refs::Posted, refs::Ref>;
INSTANTIATE_TYPED_TEST_SUITE_P(Refs, RecordRoundTrip, RefsRecords);
using RefsUnions = ::testing::Types<refs::Media>;
INSTANTIATE_TYPED_TEST_SUITE_P(Refs, UnionRoundTrip, RefsUnions);
}  // namespace
}  // namespace plovern_core::json::roundtrip
