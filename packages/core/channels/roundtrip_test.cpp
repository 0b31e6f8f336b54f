// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "channels/owner.h"

namespace plovern_core::json::roundtrip {
namespace {
using ChannelsUnions = ::testing::Types<channels::Owner>;
INSTANTIATE_TYPED_TEST_SUITE_P(Channels, UnionRoundTrip, ChannelsUnions);
}  // namespace
}  // namespace plovern_core::json::roundtrip
