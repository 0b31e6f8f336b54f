#pragma once

// The member's agent chats on the cloud server: the list, one chat shown
// whole, what changed since a reader's point, deleting one, posting a
// message with its images and files, and reading an image or a file of a
// message back. Each id is one encoded path segment; an unusable id (empty,
// "." or "..") sends nothing and answers the call's own not-found form.

#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/chats.h"
#include "desktop/models/images.h"
#include "desktop/models/messages.h"
#include "desktop/result.h"
#include "desktop/uploads/file_to_send.h"
#include "json/json.h"
#include "messages/attachment.h"
#include "messages/role.h"

namespace plovern_lib::remote {

// What post_chat_message sends, built by its caller.
struct MessageToPost {
  plovern_core::messages::Role role = plovern_core::messages::Role::user;
  std::string text;
  std::optional<std::string> proposal_id;
  std::optional<models::messages::PageRef> page;
  std::vector<models::images::Sent> images;
  std::vector<uploads::FileToSend> files;
  std::vector<plovern_core::messages::Attachment> attachments;
  std::optional<plovern_core::messages::Compacted> compacted;
};

// The body of a message post as the text the request sends, its keys in the
// order the server reads them, written straight from the
// message (its base64 copied once, never held as a JSON value).
std::string message_post_text(const MessageToPost& message);

// What a tool call's result updates of its tool message.
struct ToolUpdate {
  plovern_core::messages::ToolStatus status = plovern_core::messages::ToolStatus::done;
  std::string output;
  std::optional<std::string> proposal_id;
  std::vector<plovern_core::messages::Attachment> attachments;  // none or one
};

// The body of a tool message's update: "status", "output", "proposalId",
// "attachments".
plovern_core::json::Json tool_update_body(const ToolUpdate& update);

// GET /chats.
Result<std::vector<models::chats::Chat>> fetch_chat_list(const cloud::OrgSession& session,
                                                         std::stop_token stop = {});
// GET /chats/{id}; none when the server knows no such chat.
Result<std::optional<models::chats::Shown>> fetch_chat_shown(const cloud::OrgSession& session,
                                                             std::string_view chat_id, std::stop_token stop = {});
// The path of a chat's changes: `after`, then the `refresh` ids joined by ",".
std::optional<std::string> chat_changes_path(std::string_view chat_id, const models::ChatSince& since);
// GET /chats/{id}/messages?after=&refresh=; none for an unknown chat.
Result<std::optional<models::chats::Changed>> fetch_chat_changes(const cloud::OrgSession& session,
                                                                 std::string_view chat_id,
                                                                 const models::ChatSince& since,
                                                                 std::stop_token stop = {});
// DELETE /chats/{id}: true when deleted, false when the server knew none.
Result<bool> send_delete_chat(const cloud::OrgSession& session, std::string_view chat_id, std::stop_token stop = {});
// POST /chats/{id}/messages: the message as stored.
Result<models::messages::Message> post_chat_message(const cloud::OrgSession& session, std::string_view chat_id,
                                                    const MessageToPost& message, std::stop_token stop = {});
// POST /chats with {}: the new, empty chat.
Result<models::chats::Chat> create_chat(const cloud::OrgSession& session, std::stop_token stop = {});
// PUT /chats/{id}/session with {"id", "device"}; an empty answer.
Result<void> save_chat_session(const cloud::OrgSession& session, std::string_view chat_id,
                               const models::chats::Session& chat_session, std::stop_token stop = {});
// POST /chats/{id}/tools with {"name", "input"}: the tool message made for a
// call that has started.
Result<models::messages::Message> post_tool_message(const cloud::OrgSession& session, std::string_view chat_id,
                                                    std::string_view name, const plovern_core::json::Json& input,
                                                    std::stop_token stop = {});
// PUT /messages/{id}/tool: the call's result; the answer has no body.
Result<void> update_tool_message(const cloud::OrgSession& session, std::string_view message_id,
                                 const ToolUpdate& update, std::stop_token stop = {});
// GET /images/{id}; none when the server knows no such image.
Result<std::optional<models::chats::Image>> fetch_message_image(const cloud::OrgSession& session,
                                                                std::string_view image_id, std::stop_token stop = {});
// GET /message-files/{id}; none when the server keeps it no longer.
Result<std::optional<uploads::FileToSend>> fetch_message_file_bytes(const cloud::OrgSession& session,
                                                                    std::string_view file_id,
                                                                    std::stop_token stop = {});

}  // namespace plovern_lib::remote
