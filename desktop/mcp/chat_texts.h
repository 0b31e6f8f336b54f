/*
 * Holds the description texts of the chat tools as compile-time constants, with no logic of its
 * own. Each is an inline constexpr view of a string literal, so the header can be included in
 * several source files without clashing definitions, and a view stays valid for as long as the
 * program runs. The texts also tell a caller how the calls fit together: read a chat whole once,
 * then ask only for its changes and merge them in.
 */
#pragma once

// The chat tools' descriptions, as the extension's panel reads them.

#include <string_view>

namespace plovern_lib::mcp::texts {

// clang-format off
inline constexpr std::string_view list_chats = "The chats with the Plovern agent, the latest written in first.";
inline constexpr std::string_view start_chat = "Starts a new, empty chat with the Plovern agent.";
inline constexpr std::string_view get_chat = "A chat with its messages, oldest first, and whether the agent is answering in it now; null for an unknown id.";
// Two inputs are needed because a tool call can change after it was read: asking only for messages
// after the last one read would miss its new state, so `since.refresh` names it again.
inline constexpr std::string_view get_chat_changes = "What changed in a chat since it was last read: the messages after `since.after` (the last one read; all without it), and those named in `since.refresh` (the tool calls read while still running) as they stand now, in order, to merge into what was read; and whether the agent is answering in it now. `changes` is null for an unknown id.";
inline constexpr std::string_view get_message_image = "One image the user sent with a chat message, for the chat to show: its type and its bytes in base64.";
inline constexpr std::string_view open_message_file = "Opens a file the user sent with a chat message (by its id from the message's `files`) in their system's own app for it, on this computer: the copy kept here, or read again from the server when it was sent from another of their computers.";
inline constexpr std::string_view send_message = "Writes in a chat, with the images the user sent, if any; the agent answers in the background, its tool calls and its answer arriving in get_chat as they come. Refused while it is still answering the message before, and for an image the agent cannot take.";
// A raw literal because the text holds double quotes. It ends at the first closing parenthesis
// directly followed by a double quote, so the text itself must not contain that pair.
inline constexpr std::string_view search_references = R"(What a chat message can reference, for the message box's "@", holding every word of `query`: the org's ideas (by the API's search) and its posts (of the 60 latest), at most 5 of each, then, once a word is given, its leads, library files (asset), channels, members, the user's settings and the strategies (the org's and the user's own, whole, by section or by field; each other member's, whole), at most 3 of each; with `kind`, only that kind, a page of 10, and `next` to pass back as `from` for the next page (null after the last, and always without `kind`). Each its `kind`, `id`, `title` and `detail` (an idea's tags, a post's status, …). A kind that could not be searched is left out. A message references one as `@[title](kind:id)` in its text, with { kind, id } in its `attachments`.)";
inline constexpr std::string_view delete_chat = "Deletes a chat and its messages.";
// clang-format on

}  // namespace plovern_lib::mcp::texts
