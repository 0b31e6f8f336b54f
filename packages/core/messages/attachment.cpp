// The codecs of the records described in attachment.h, compiled once here.

#include "messages/attachment.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(messages::AttachmentKind);
PLOVERN_JSON_CODEC(messages::AttachmentRef);
PLOVERN_JSON_CODEC(messages::IdeaSnapshot);
PLOVERN_JSON_CODEC(messages::PublicationSnapshot);
PLOVERN_JSON_CODEC(messages::Snapshot);
PLOVERN_JSON_CODEC(messages::Attachment);
}  // namespace plovern_core::json
