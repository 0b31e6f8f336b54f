// The round trip of every record of this folder.

#include "json/roundtrip.h"

#include "messages/attachment.h"
#include "messages/role.h"

namespace plovern_core::json::roundtrip {
namespace {
using MessagesRecords = ::testing::Types<messages::Compacted, messages::AttachmentRef, messages::IdeaSnapshot,
                                         messages::PublicationSnapshot, messages::Snapshot>;
INSTANTIATE_TYPED_TEST_SUITE_P(Messages, RecordRoundTrip, MessagesRecords);
using MessagesUnions = ::testing::Types<messages::Attachment>;
INSTANTIATE_TYPED_TEST_SUITE_P(Messages, UnionRoundTrip, MessagesUnions);
}  // namespace
}  // namespace plovern_core::json::roundtrip
