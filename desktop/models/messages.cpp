// The codecs of the records described in messages.h, compiled once here.

#include "desktop/models/messages.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::messages::PageRef);
PLOVERN_JSON_CODEC(plovern_lib::models::messages::Message);
}  // namespace plovern_core::json

namespace plovern_lib::models::messages {

void serialize_chat_message(std::string& out, const Message& message) {
  out += plovern_core::json::to_text(message);
}

plovern_core::json::Json page_ref_to_value(const PageRef& page) {
  return plovern_core::json::to_json(page);
}

plovern_core::json::Json serialize_attachment(const plovern_core::messages::Attachment& attachment) {
  return plovern_core::json::to_json(attachment);
}

}  // namespace plovern_lib::models::messages
