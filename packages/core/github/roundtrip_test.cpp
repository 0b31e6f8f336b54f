// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "github/repository.h"

namespace plovern_core::json::roundtrip {
namespace {
using GithubRecords = ::testing::Types<github::Repository>;
INSTANTIATE_TYPED_TEST_SUITE_P(Github, RecordRoundTrip, GithubRecords);
}  // namespace
}  // namespace plovern_core::json::roundtrip
