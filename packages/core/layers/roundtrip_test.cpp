// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "layers/layer.h"

namespace plovern_core::json::roundtrip {
namespace {
using LayersRecords = ::testing::Types<layers::Layer, layers::Layers>;
INSTANTIATE_TYPED_TEST_SUITE_P(Layers, RecordRoundTrip, LayersRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
