// The codecs of the records described in chats.h, compiled once here.

#include "desktop/models/chats.h"

#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Chat);
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Session);
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Chats);
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Shown);
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Changed);
PLOVERN_JSON_CODEC(plovern_lib::models::chats::Image);
PLOVERN_JSON_CODEC(plovern_lib::models::ChatSince);
}  // namespace plovern_core::json

namespace plovern_lib::models {

plovern_core::json::SchemaPtr describe_chat_since_schema() {
  return plovern_core::json::root_schema<ChatSince>();
}

}  // namespace plovern_lib::models
