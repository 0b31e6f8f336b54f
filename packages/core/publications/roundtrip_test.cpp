// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "publications/publications.h"

namespace plovern_core::json::roundtrip {
namespace {
using PublicationsRecords =
    ::testing::Types<publications::Medium, publications::ChannelPost, publications::Listed,
                     publications::Publication, publications::PublicationPage>;
INSTANTIATE_TYPED_TEST_SUITE_P(Publications, RecordRoundTrip, PublicationsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
