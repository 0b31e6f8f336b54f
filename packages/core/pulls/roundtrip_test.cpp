// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "pulls/pulls.h"

namespace plovern_core::json::roundtrip {
namespace {
using PullsRecords = ::testing::Types<pulls::Author, pulls::Pull, pulls::Linked, pulls::Links, pulls::Pulls>;
INSTANTIATE_TYPED_TEST_SUITE_P(Pulls, RecordRoundTrip, PullsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
