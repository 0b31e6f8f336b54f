#pragma once

// The member's agent chats as the window and the tools read them: the list,
// a chat's changes with whether the agent is answering in it, deleting one,
// and opening a file sent with a message on this computer.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/chats.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

// What changed in a chat since a reader last read it, and whether Claude is
// answering in it now.
struct ChatChanges {
  models::chats::Chat chat;
  std::vector<models::messages::Message> messages;
  bool answering = false;
  bool operator==(const ChatChanges&) const = default;
};

// A chat opened whole: its messages oldest first, and whether Claude is
// answering in it now.
struct ChatView {
  models::chats::Chat chat;
  std::vector<models::messages::Message> messages;
  bool answering = false;
  bool operator==(const ChatView&) const = default;
};

// An image sent with a message, as the server keeps it.
struct MessageImage {
  std::string media_type;
  std::string data;
  bool operator==(const MessageImage&) const = default;
};

// The member's chats, latest written first.
Result<std::vector<models::chats::Chat>> fetch_chats(AppState& state, std::stop_token stop = {});

// The chat's changes since `since`; none when the server knows no such chat.
Result<std::optional<ChatChanges>> chat_changes(AppState& state, std::string_view chat_id,
                                                const models::ChatSince& since, std::stop_token stop = {});

// The chat with its messages; none when the server knows no such chat.
Result<std::optional<ChatView>> chat(AppState& state, std::string_view chat_id, std::stop_token stop = {});

// A new, empty chat; the window is told of the chats.
Result<models::chats::Chat> start_chat(AppState& state, std::stop_token stop = {});

// One image of a message; "no image with id {}" when the server has none.
Result<MessageImage> message_image(AppState& state, std::string_view image_id, std::stop_token stop = {});

// true when deleted, false when the server knew no such chat; the window is
// told of the chats either way.
Result<bool> delete_org_chat(AppState& state, std::string_view chat_id, std::stop_token stop = {});

// Opens a file sent with a message of the chat: the copy kept here, or the
// file read again from the server and kept first. Each id and the file's
// name must be a plain name, or nothing is read, written or opened.
Result<void> fetch_message_file(AppState& state, std::string_view chat_id, std::string_view file_id,
                                std::stop_token stop = {});

}  // namespace plovern_lib::state

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::state::ChatView> = [] {
  using T = plovern_lib::state::ChatView;
  return record<T>(
      "plovern_lib::state::ChatView", open,
      "A chat with the Plovern agent, its messages oldest first, and whether Claude is answering in\n"
      "it now (the window shows that it is typing, and holds the next message until it is done).",
      field("chat", &T::chat, required), field("messages", &T::messages, required),
      field("answering", &T::answering, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ChatView);
template <>
inline constexpr auto description<plovern_lib::state::MessageImage> = [] {
  using T = plovern_lib::state::MessageImage;
  return record<T>("plovern_lib::state::MessageImage", open,
                   "An image sent with a chat message, with its bytes, for the chat to show.",
                   field("mediaType", &T::media_type, required,
                         "\"image/jpeg\", \"image/png\", \"image/gif\" or \"image/webp\"."),
                   field("data", &T::data, required,
                         "Its bytes, in base64: `data:{mediaType};base64,{data}` shows it."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::MessageImage);
template <>
inline constexpr auto description<plovern_lib::state::ChatChanges> = [] {
  using T = plovern_lib::state::ChatChanges;
  return record<T>(
      "plovern_lib::state::ChatChanges", open,
      "What changed in a chat since a reader last read it ([`AppState::chat_changes`]): the chat as it\n"
      "stands (its title), the messages after the last it had and those it asked for again, in\n"
      "order, for it to merge into what it has; and whether Claude is answering in it now.",
      field("chat", &T::chat, required), field("messages", &T::messages, required),
      field("answering", &T::answering, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::state::ChatChanges);
}  // namespace plovern_core::json
