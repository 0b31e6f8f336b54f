#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desktop/models/messages.h"
#include "json/describe.h"

namespace plovern_lib::models::chats {

// One of the member's conversations with the agent.
struct Chat {
  std::string id;
  std::optional<std::string> title;  // none until the user writes in it
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Chat&) const = default;
};

// The agent session that continues a chat, and the computer it lives on.
struct Session {
  std::string id;
  std::string device;
  bool operator==(const Session&) const = default;
};

// The answer of the chat list: latest written first, as the server orders it.
struct Chats {
  std::vector<Chat> chats;
  bool operator==(const Chats&) const = default;
};

// One chat shown whole; no session until the agent first runs in it.
struct Shown {
  Chat chat;
  std::vector<messages::Message> messages;
  std::optional<Session> session;
  bool operator==(const Shown&) const = default;
};

// What changed in a chat since a reader's point: the chat as it stands and
// the messages after its last one or asked for again.
struct Changed {
  Chat chat;
  std::vector<messages::Message> messages;
  bool operator==(const Changed&) const = default;
};

// One image of a message with its bytes in base64.
struct Image {
  std::string media_type;
  std::string data;
  bool operator==(const Image&) const = default;
};

}  // namespace plovern_lib::models::chats

namespace plovern_lib::models {

// What a reader of a chat already has. The list of ids to read again is
// passed on as given: keeping it within 100 is the reader's part.
struct ChatSince {
  std::optional<std::string> after;
  std::vector<std::string> refresh;
  bool operator==(const ChatSince&) const = default;
};

// The JSON Schema of `ChatSince`, as a tool's arguments refer to it.
std::shared_ptr<const plovern_core::json::Json> describe_chat_since_schema();

}  // namespace plovern_lib::models

namespace plovern_lib::models::chats {

}  // namespace plovern_lib::models::chats

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::chats::Chat> = [] {
  using T = plovern_lib::models::chats::Chat;
  return record<T>("plovern_lib::models::chats::Chat", open, "", field("id", &T::id, required),
                   field("title", &T::title, optional,
                         "The start of its first message; `None` until the user writes in it."),
                   field("createdAt", &T::created_at, required),
                   field("updatedAt", &T::updated_at, required, "When its last message was written."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Chat);

template <>
inline constexpr auto description<plovern_lib::models::chats::Session> = [] {
  using T = plovern_lib::models::chats::Session;
  return record<T>("plovern_lib::models::chats::Session", open, "", field("id", &T::id, required),
                   field("device", &T::device, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Session);

template <>
inline constexpr auto description<plovern_lib::models::chats::Chats> = [] {
  using T = plovern_lib::models::chats::Chats;
  return record<T>("plovern_lib::models::chats::Chats", open, "", field("chats", &T::chats, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Chats);

template <>
inline constexpr auto description<plovern_lib::models::chats::Shown> = [] {
  using T = plovern_lib::models::chats::Shown;
  return record<T>("plovern_lib::models::chats::Shown", open, "", field("chat", &T::chat, required),
                   field("messages", &T::messages, required), field("session", &T::session, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Shown);

template <>
inline constexpr auto description<plovern_lib::models::chats::Changed> = [] {
  using T = plovern_lib::models::chats::Changed;
  return record<T>("plovern_lib::models::chats::Changed", open, "", field("chat", &T::chat, required),
                   field("messages", &T::messages, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Changed);

template <>
inline constexpr auto description<plovern_lib::models::chats::Image> = [] {
  using T = plovern_lib::models::chats::Image;
  return record<T>("plovern_lib::models::chats::Image", open, "", field("mediaType", &T::media_type, required),
                   field("data", &T::data, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::chats::Image);

template <>
inline constexpr auto description<plovern_lib::models::ChatSince> = [] {
  using T = plovern_lib::models::ChatSince;
  // As an array: [after] or [after, refresh]; [] says nothing and is refused.
  return record<T>("plovern_lib::models::ChatSince", closed.exact_array_form_to_defaulted(),
                   "What a reader of a chat already has, to read only what changed since: the window's and the\n"
                   "extension's chat as each answer and tool call comes.",
                   field("after", &T::after, optional,
                         "The id of the last message it has; none for none, which reads them all."),
                   field("refresh", &T::refresh, defaulted,
                         "The ids of the messages it has that may have changed since: its tool calls still\n"
                         "running. At most 100."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::ChatSince);
}  // namespace plovern_core::json
