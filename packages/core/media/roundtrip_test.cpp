// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "media/media.h"

namespace plovern_core::json::roundtrip {
namespace {
using MediaRecords = ::testing::Types<media::Image, media::Card, media::Media>;
INSTANTIATE_TYPED_TEST_SUITE_P(Media, RecordRoundTrip, MediaRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
