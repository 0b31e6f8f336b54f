// The tools of the agent's chats, for the extension's panel: each awaits the
// operation the window's chat command awaits, so both show one chat.
#include "desktop/mcp/chat.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/chat_texts.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/chat_send.h"
#include "json/record.h"

namespace plovern_core::json {
// Each record described in chat.h has its codec here, in the namespace of its declaration there; a
// new record needs a line in both files.
PLOVERN_JSON_CODEC(plovern_lib::mcp::ChatArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ChatChangesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::MessageImageArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::MessageFileArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::SearchReferencesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::SendArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Chats);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Opened);
PLOVERN_JSON_CODEC(plovern_lib::mcp::ChangesOfChat);
PLOVERN_JSON_CODEC(plovern_lib::mcp::Deleted);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::chats::Chat;
using state::references::ReferencePage;

// Puts the plain list into a record, so that the answer is an object with a `chats` key and not a
// bare array.
Result<Chats> list_chats(AppState& state, std::stop_token stop) {
  auto chats = state::fetch_chats(state, stop);
  if (!chats) return std::unexpected(std::move(chats.error()));
  return Chats{std::move(*chats)};
}
// Two kinds of nothing are kept apart: a failed read returns its error, while an unknown id is a
// success whose chat is empty, answered as `{"chat":null}`.
Result<Opened> get_chat(AppState& state, const ChatArgs& args, std::stop_token stop) {
  auto opened = state::chat(state, args.chat_id, stop);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return Opened{std::move(*opened)};
}
// Hands on what the caller has read already; with `since` left out it is the default value, and
// the whole chat comes back. An unknown id answers null changes, as in get_chat.
Result<ChangesOfChat> get_chat_changes(AppState& state, const ChatChangesArgs& args, std::stop_token stop) {
  auto changes = state::chat_changes(state, args.chat_id, args.since, stop);
  if (!changes) return std::unexpected(std::move(changes.error()));
  return ChangesOfChat{std::move(*changes)};
}
// An unknown image is an error here, not a null as for an unknown chat: the answer is the image
// record itself, with no key around it that could be empty.
Result<state::MessageImage> get_message_image(AppState& state, const MessageImageArgs& args,
                                              std::stop_token stop) {
  return state::message_image(state, args.image_id, stop);
}
// Only whether the state layer succeeded matters; its value is not used, and the caller gets a
// fixed word instead. An unknown chat and a file that no message of the chat has are both errors.
Result<Done> open_message_file(AppState& state, const MessageFileArgs& args, std::stop_token stop) {
  auto opened = state::fetch_message_file(state, args.chat_id, args.file_id, stop);
  if (!opened) return std::unexpected(std::move(opened.error()));
  return Done{"Opened."};
}
Result<models::messages::Message> send_message(AppState& state, const SendArgs& args, std::stop_token stop) {
  // The message's parts go by position, so their order here must follow that of MessageToSend. The
  // chat's id is passed apart from them, as it says where the message goes and is no part of it.
  return state::send_chat_message(state, args.chat_id,
                                  state::MessageToSend{args.text, args.proposal_id, args.attachments, args.page,
                                                       args.images, args.files},
                                  stop);
}
// Passes the three arguments on untouched: that `from` means something only together with `kind`
// is not checked here.
Result<ReferencePage> search_references(AppState& state, const SearchReferencesArgs& args, std::stop_token stop) {
  return state::search_references(state, args.query, args.kind, args.from, stop);
}
// An unknown id is no error but a success that says false, so deleting a chat twice does no harm
// to the caller. Only a delete that failed returns an error.
Result<Deleted> delete_chat(AppState& state, const ChatArgs& args, std::stop_token stop) {
  auto deleted = state::delete_org_chat(state, args.chat_id, stop);
  if (!deleted) return std::unexpected(std::move(deleted.error()));
  return Deleted{*deleted};
}

}  // namespace

// clang-format off
const Tool chat_tools_rows[] = {
    tool<Chats, &list_chats>("list_chats", texts::list_chats),
    tool<Chat, &state::start_chat>("start_chat", texts::start_chat),
    tool<ChatArgs, Opened, &get_chat>("get_chat", texts::get_chat),
    tool<ChatChangesArgs, ChangesOfChat, &get_chat_changes>("get_chat_changes", texts::get_chat_changes),
    tool<MessageImageArgs, state::MessageImage, &get_message_image>("get_message_image", texts::get_message_image),
    tool<MessageFileArgs, Done, &open_message_file>("open_message_file", texts::open_message_file),
    tool<SendArgs, models::messages::Message, &send_message>("send_message", texts::send_message),
    tool<SearchReferencesArgs, ReferencePage, &search_references>("search_references", texts::search_references),
    tool<ChatArgs, Deleted, &delete_chat>("delete_chat", texts::delete_chat),
};
// clang-format on
const ToolTable chat_tools{chat_tools_rows};

}  // namespace plovern_lib::mcp
