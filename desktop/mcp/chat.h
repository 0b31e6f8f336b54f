/*
 * Defines the JSON that the chat tools take and give: plain structs first, then a description of
 * each that maps its keys to members. The tool functions in chat.cpp receive an argument record
 * already read, call the state layer, and wrap what it returns in an answer record. The
 * descriptions also decide what is refused: a missing required key or an unknown one in an
 * argument record ends the call before its function runs. Each codec is declared here after its
 * description and completed in chat.cpp, so a new record needs all three.
 */
#pragma once

// The argument and answer records of the extension panel's chat tools. Each
// argument record refuses other keys.

#include <optional>
#include <string>
#include <vector>

#include "desktop/knowledge/sent_page.h"
#include "desktop/models/chats.h"
#include "desktop/models/images.h"
#include "desktop/uploads/file_to_send.h"
#include "messages/attachment.h"
#include "desktop/state/chats.h"
#include "desktop/state/references.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

// Shared by get_chat and delete_chat, so a key added for one is accepted by the other as well.
struct ChatArgs {
  std::string chat_id;
  bool operator==(const ChatArgs&) const = default;
};

// `since` left out reads the whole chat.
struct ChatChangesArgs {
  std::string chat_id;
  // What the caller holds already. It narrows the read to messages after a given one, and names
  // the tool calls to read again because they were still running.
  models::ChatSince since;
  bool operator==(const ChatChangesArgs&) const = default;
};

// The image's id is enough by itself; no chat is named, unlike for a file.
struct MessageImageArgs {
  std::string image_id;
  bool operator==(const MessageImageArgs&) const = default;
};

// Both ids are needed, since the file is looked for among the messages of that chat: an unknown
// chat and an unknown file give different errors.
struct MessageFileArgs {
  std::string chat_id;
  std::string file_id;
  bool operator==(const MessageFileArgs&) const = default;
};

// Has two uses: without `kind` it finds the first matches of every kind, and with it one page of
// that kind.
struct SearchReferencesArgs {
  std::string query;
  std::optional<state::references::AttachmentKind> kind;
  // The `next` of the page before, handed back as it was given. Empty starts at the first page.
  std::optional<std::string> from;
  bool operator==(const SearchReferencesArgs&) const = default;
};

// One message as the user sent it. Only the chat and the text are required; the optional members
// are empty and the lists have no entries when their keys are left out.
struct SendArgs {
  std::string chat_id;
  std::string text;
  std::optional<std::string> proposal_id;
  // References only: the text names the same things, as in `@[Why we hire slowly](idea:i1)`.
  std::vector<plovern_core::messages::AttachmentRef> attachments;
  std::optional<page::Page> page;
  std::vector<models::images::Sent> images;
  // The order matters, since the text names a file by its place counted from 0: `(file:0)` is the
  // first entry and `(file:1)` the second. Sorting or filtering this list alone would make the
  // text point at other files.
  std::vector<uploads::FileToSend> files;
  bool operator==(const SendArgs&) const = default;
};

struct Chats {
  std::vector<models::chats::Chat> chats;
  bool operator==(const Chats&) const = default;
};

// Empty when no chat has the id, which callers must expect even for an id they were given earlier,
// as the chat may be deleted meanwhile.
struct Opened {
  std::optional<state::ChatView> chat;
  bool operator==(const Opened&) const = default;
};

// Empty for an unknown id only; a chat with nothing new still has its changes record.
struct ChangesOfChat {
  std::optional<state::ChatChanges> changes;
  bool operator==(const ChangesOfChat&) const = default;
};

struct Deleted {
  // False until a delete says otherwise, and so also the answer for an unknown id.
  bool deleted = false;
  bool operator==(const Deleted&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ChatArgs> = [] {
  using T = plovern_lib::mcp::ChatArgs;
  // Closed makes any other key an error: `{"id":"c1"}` is refused with "unknown field `id`,
  // expected `chatId`".
  return record<T>("plovern_lib::mcp::ChatArgs", closed, "",
                   field("chatId", &T::chat_id, required, "The chat's id, from list_chats or start_chat."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ChatArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::ChatChangesArgs> = [] {
  using T = plovern_lib::mcp::ChatChangesArgs;
  // The order of the fields shows in the refusals, which list the keys as they stand here:
  // "expected `chatId` or `since`". The key `since` is defaulted, not optional, because its member
  // is a plain record: left out, it is the same as `{}`.
  return record<T>(
      "plovern_lib::mcp::ChatChangesArgs", closed, "",
      field("chatId", &T::chat_id, required, "The chat's id, from list_chats or start_chat."),
      field("since", &T::since, defaulted,
            "What was read of it already: the last message's id, and the tool calls still running."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ChatChangesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::MessageImageArgs> = [] {
  using T = plovern_lib::mcp::MessageImageArgs;
  return record<T>("plovern_lib::mcp::MessageImageArgs", closed, "",
                   field("imageId", &T::image_id, required, "The image's id, from its message's `images`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::MessageImageArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::MessageFileArgs> = [] {
  using T = plovern_lib::mcp::MessageFileArgs;
  return record<T>("plovern_lib::mcp::MessageFileArgs", closed, "",
                   field("chatId", &T::chat_id, required, "The chat the message is in."),
                   field("fileId", &T::file_id, required, "The file's id, from its message's `files`."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::MessageFileArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::SearchReferencesArgs> = [] {
  using T = plovern_lib::mcp::SearchReferencesArgs;
  // An empty query is a valid value, but a missing one is refused: the caller must send the key
  // even to get the first of each kind.
  return record<T>(
      "plovern_lib::mcp::SearchReferencesArgs", closed, "",
      field("query", &T::query, required, "The words to find, as typed after \"@\"; empty for the first of each."),
      field("kind", &T::kind, optional,
            "Only this kind, a page of 10 of it (\"@leads\" and a name is `lead`); omitted or null for every kind."),
      field("from", &T::from, optional,
            "With `kind`, where the page starts: the `next` of the page before; omitted for the first."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::SearchReferencesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::SendArgs> = [] {
  using T = plovern_lib::mcp::SendArgs;
  // Three ways of being left out meet here: a required key is refused when missing, an optional
  // one leaves its member empty, and a defaulted one leaves the list with no entries.
  return record<T>(
      "plovern_lib::mcp::SendArgs", closed, "", field("chatId", &T::chat_id, required),
      field("text", &T::text, required, "What the user wrote."),
      field("proposalId", &T::proposal_id, optional,
            "The proposal the message carries, when the user asked to revise it; the agent is given\n"
            "all of it."),
      field("attachments", &T::attachments, defaulted,
            "The ideas and publications the message references (`@[Why we hire slowly](idea:i1)` in\n"
            "its text), at most 10, each kept with it as it stands now; the agent is given all of\n"
            "them. None when left out."),
      field("page", &T::page, optional,
            "The page open in Chrome as the user wrote, for the agent to read with the page tools."),
      field("images", &T::images, defaulted,
            "The images the user sent with it, at most 10, each at most 700 KB; none when left out."),
      field("files", &T::files, defaulted,
            "The files the user sent with it, in the order its text names them (`@[Q3 deck.pdf]\n"
            "(file:0)`), at most 10, each at most 10 MB; none when left out."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::SendArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::Chats> = [] {
  using T = plovern_lib::mcp::Chats;
  // The sentence stands on the record and again on its only field, so a change of wording has to
  // be made in both.
  return record<T>("plovern_lib::mcp::Chats", open, "The chats with the Plovern agent, the latest written in first.",
                   field("chats", &T::chats, required,
                         "The chats with the Plovern agent, the latest written in first."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Chats);
template <>
inline constexpr auto description<plovern_lib::mcp::Opened> = [] {
  using T = plovern_lib::mcp::Opened;
  // Described as open, as the answers are, where the argument records are closed. The field is
  // optional because null is a proper answer.
  return record<T>("plovern_lib::mcp::Opened", open,
                   "One chat with its messages; null for an unknown id (deleted, perhaps from the window).",
                   field("chat", &T::chat, optional,
                         "One chat with its messages; null for an unknown id (deleted, perhaps from the window)."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Opened);
template <>
inline constexpr auto description<plovern_lib::mcp::ChangesOfChat> = [] {
  using T = plovern_lib::mcp::ChangesOfChat;
  return record<T>("plovern_lib::mcp::ChangesOfChat", open,
                   "What changed in a chat since it was last read; null for an unknown id.",
                   field("changes", &T::changes, optional,
                         "What changed in a chat since it was last read; null for an unknown id."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ChangesOfChat);
template <>
inline constexpr auto description<plovern_lib::mcp::Deleted> = [] {
  using T = plovern_lib::mcp::Deleted;
  // The key is required, so the answer says true or false outright and never leaves a caller to
  // guess from an empty object.
  return record<T>("plovern_lib::mcp::Deleted", open, "",
                   field("deleted", &T::deleted, required, "False for an unknown id."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::Deleted);
}  // namespace plovern_core::json
