// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "annotations/annotation.h"

namespace plovern_core::json::roundtrip {
namespace {
using AnnotationsRecords =
    ::testing::Types<annotations::Reply, annotations::Annotation, annotations::Annotations>;
INSTANTIATE_TYPED_TEST_SUITE_P(Annotations, RecordRoundTrip, AnnotationsRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
