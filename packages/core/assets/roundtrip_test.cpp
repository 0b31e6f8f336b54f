// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "assets/asset.h"

namespace plovern_core::json::roundtrip {
namespace {
using AssetsRecords = ::testing::Types<assets::Asset, assets::AssetPage>;
INSTANTIATE_TYPED_TEST_SUITE_P(Assets, RecordRoundTrip, AssetsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
