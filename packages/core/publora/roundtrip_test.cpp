// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "publora/connection.h"

namespace plovern_core::json::roundtrip {
namespace {
using PubloraRecords = ::testing::Types<publora::Connection>;
INSTANTIATE_TYPED_TEST_SUITE_P(Publora, RecordRoundTrip, PubloraRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
