/*
 * Carries the member's chats to and from the cloud server: chat calls, tool message updates and
 * reads of images and files. Most calls build a path from an id, then let a JSON helper send the
 * request and read the answer. post_chat_message instead writes its body as text with
 * message_post_text and drives the transport itself, so that large base64 is not held a second
 * time as JSON values. An id that gives no path ends a call early, as none, false or an error,
 * according to its result type.
 */
#include "desktop/remote/chats.h"

#include <fmt/format.h>

#include "desktop/cloud/requests.h"
#include "json/append.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_lib::remote {

namespace json = plovern_core::json;
using cloud::PathBuilder;
using json::Json;

namespace {

// A value as the request's writer writes it.
void append_value(std::string& out, const Json& value) {
  // Compact output with non-ASCII characters left as UTF-8. The replace handler matters: with the
  // default one, dump throws on bytes that are not UTF-8.
  out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A string as the request's writer writes it; text that is not UTF-8 takes
// the writer's own way, its faults replaced.
void append_text(std::string& out, std::string_view text) {
  // Base64 and most names are printable ASCII without a quote or backslash:
  // copied as they stand, after one pass that looks at every byte.
  unsigned other = 0;  // no early exit, so the pass runs many bytes at a time
  // Any byte that needs more than a plain copy sets other to 1: control characters, quotes,
  // backslashes, and everything from 0x7f up, which includes each byte of a non-ASCII character.
  // So "a.png" leaves it 0, while "é.png" sets it and takes a slower branch.
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    other |= static_cast<unsigned>(b < 0x20) | static_cast<unsigned>(b >= 0x7f) | static_cast<unsigned>(b == '"') |
             static_cast<unsigned>(b == '\\');
  }
  if (other == 0) {
    out += '"';
    out += text;
    out += '"';
  } else if (plovern_core::unicode::is_valid_utf8(text)) {
    json::append_json_string(out, text);
  } else {
    // The Json string holds the bytes unchecked; the faults are replaced when append_value dumps
    // it.
    append_value(out, Json(std::string(text)));
  }
}

// The key is written without escaping, so it must be a plain literal with no quote, backslash or
// control character.
void append_key(std::string& out, std::string_view key) {
  out += '"';
  out += key;
  out += "\":";
}

}  // namespace

std::string message_post_text(const MessageToPost& message) {
  // An estimate that avoids regrowing the string while megabytes are appended. A 100-byte text
  // with one image of 1,000 base64 bytes reserves 512 + 100 + 1,000 + 64 = 1,676 bytes. It is not
  // a limit: escaping or many attachments can exceed it, and the string then grows as usual.
  std::size_t size = 512 + message.text.size();
  for (const auto& image : message.images) size += image.data.size() + 64;
  for (const auto& file : message.files) size += file.data.size() + file.name.size() + 64;
  std::string out;
  out.reserve(size);
  out += '{';
  append_key(out, "role");
  append_value(out, json::to_json(message.role));
  out += ',';
  append_key(out, "text");
  append_text(out, message.text);
  out += ',';
  append_key(out, "proposalId");
  // An absent value is written as null, so the key is present in every body; "page" and
  // "compacted" below do the same.
  if (message.proposal_id) append_text(out, *message.proposal_id);
  else out += "null";
  out += ',';
  append_key(out, "page");
  append_value(out, message.page ? models::messages::page_ref_to_value(*message.page) : Json(nullptr));
  out += ",\"images\":[";
  // The comma goes before each element but the first, so an empty list comes out as [].
  for (std::size_t i = 0; i < message.images.size(); ++i) {
    if (i > 0) out += ',';
    out += '{';
    append_key(out, "mediaType");
    append_text(out, message.images[i].media_type);
    out += ',';
    append_key(out, "data");
    append_text(out, message.images[i].data);
    out += '}';
  }
  out += "],\"files\":[";
  for (std::size_t i = 0; i < message.files.size(); ++i) {
    const auto& file = message.files[i];
    if (i > 0) out += ',';
    out += '{';
    append_key(out, "name");
    append_text(out, file.name);
    out += ',';
    append_key(out, "mediaType");
    append_text(out, file.media_type);
    out += ',';
    append_key(out, "data");
    append_text(out, file.data);
    out += '}';
  }
  out += "],";
  append_key(out, "attachments");
  // Attachments do go through a Json array, because serialize_attachment gives values rather than
  // text. The images and files above are written directly, as they hold the bulk of the bytes.
  Json attachments = Json::array();
  for (const auto& attachment : message.attachments)
    attachments.push_back(models::messages::serialize_attachment(attachment));
  append_value(out, attachments);
  out += ',';
  append_key(out, "compacted");
  append_value(out, message.compacted ? json::to_json(*message.compacted) : Json(nullptr));
  out += '}';
  return out;
}

// All four keys are set on every update: a missing proposal becomes null and no attachments become
// an empty array.
Json tool_update_body(const ToolUpdate& update) {
  Json body = Json::object();
  body["status"] = json::to_json(update.status);
  body["output"] = update.output;
  body["proposalId"] = update.proposal_id ? Json(*update.proposal_id) : Json(nullptr);
  Json attachments = Json::array();
  for (const auto& attachment : update.attachments)
    attachments.push_back(models::messages::serialize_attachment(attachment));
  body["attachments"] = std::move(attachments);
  return body;
}

Result<std::vector<models::chats::Chat>> fetch_chat_list(const cloud::OrgSession& session, std::stop_token stop) {
  auto answer = cloud::get_org_json<models::chats::Chats>(session, "/chats", stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  return std::move(answer->chats);
}

Result<std::optional<models::chats::Shown>> fetch_chat_shown(const cloud::OrgSession& session,
                                                             std::string_view chat_id, std::stop_token stop) {
  const auto path = PathBuilder().word("chats").id(chat_id).build();
  if (!path) return std::optional<models::chats::Shown>{};
  return cloud::get_org_json_or_none<models::chats::Shown>(session, *path, stop);
}

std::optional<std::string> chat_changes_path(std::string_view chat_id, const models::ChatSince& since) {
  // Kept as an optional so that no ids passes none to the query, not an empty string. It also
  // marks the first id, which gets no comma before it: "m1" and "m2" give "m1,m2". The ids are
  // joined as they are, so none may contain a comma itself.
  std::optional<std::string> refresh;
  for (const auto& id : since.refresh) {
    if (refresh) *refresh += ',';
    else refresh.emplace();
    *refresh += id;
  }
  return PathBuilder().word("chats").id(chat_id).word("messages").query("after", since.after)
      .query("refresh", std::move(refresh)).build();
}

Result<std::optional<models::chats::Changed>> fetch_chat_changes(const cloud::OrgSession& session,
                                                                 std::string_view chat_id,
                                                                 const models::ChatSince& since,
                                                                 std::stop_token stop) {
  const auto path = chat_changes_path(chat_id, since);
  if (!path) return std::optional<models::chats::Changed>{};
  return cloud::get_org_json_or_none<models::chats::Changed>(session, *path, stop);
}

Result<bool> send_delete_chat(const cloud::OrgSession& session, std::string_view chat_id, std::stop_token stop) {
  const auto path = PathBuilder().word("chats").id(chat_id).build();
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

Result<models::messages::Message> post_chat_message(const cloud::OrgSession& session, std::string_view chat_id,
                                                    const MessageToPost& message, std::stop_token stop) {
  const auto area = PathBuilder().word("chats").id(chat_id).word("messages").build();
  // The chat id and the organisation are checked in two steps so that each gets its own error;
  // nothing has been sent at either point.
  if (!area) return std::unexpected(std::string("No chat of yours has that id."));
  const auto path = cloud::org_path(session.org, *area);
  if (!path) return std::unexpected(cloud::detail::unusable_org().text);
  // The body goes as text written here, as the JSON request would write it:
  // a message's images and files, up to a hundred megabytes of base64, are
  // copied once into it rather than held again as values and escaped.
  auto& conn = session.client->connection();
  // Taken before the body is written, so the time measured from here includes building the text as
  // well as the request.
  const auto start = conn.now();
  // The body is none here because this request only describes the call. The text and its
  // Content-Type are put on the HTTP request once http_request_for has built it.
  const cloud::CloudRequest request{.body = std::nullopt,
                                    .timeout = conn.http().settings().json_timeout,
                                    .method = cloud::Method::post,
                                    .path = *path,
                                    .token = session.token};
  // Running these steps in a lambda turns a failure to build the request into an ordinary outcome,
  // so it is logged and handled below like a failure of the transport.
  auto outcome = [&]() -> cloud::Outcome {
    auto http = cloud::http_request_for(conn, request);
    if (!http) return std::unexpected(std::move(http.error()));
    http->body = message_post_text(message);
    http->headers.emplace_back("Content-Type", "application/json");
    return cloud::perform_mapped(conn, *http, stop, cloud::secrets_of(request));
  }();
  // Logging must come before the next step, which moves the error out of outcome.
  cloud::log_api_answered(conn, cloud::Method::post, *path, start, outcome);
  // A successful answer is still only a response: read_answer turns it into the stored message or
  // into an error of its own. Both kinds of error then reach the signed-out check below.
  std::expected<models::messages::Message, cloud::CloudError> stored =
      outcome ? cloud::read_answer<models::messages::Message>(conn, cloud::Method::post, *path, start, *outcome)
              : std::unexpected(std::move(outcome.error()));
  return cloud::forget_session_if_signed_out(*session.client, session.token, std::move(stored));
}

Result<models::chats::Chat> create_chat(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::post_org_json<models::chats::Chat>(session, "/chats", Json::object(), stop);
}

Result<void> save_chat_session(const cloud::OrgSession& session, std::string_view chat_id,
                               const models::chats::Session& chat_session, std::stop_token stop) {
  const auto path = PathBuilder().word("chats").id(chat_id).word("session").build();
  // Result<void> has no empty form, so an unusable id becomes an error naming it.
  if (!path) return std::unexpected(fmt::format("no chat with id {}", chat_id));
  Json body = Json::object();
  body["id"] = chat_session.id;
  body["device"] = chat_session.device;
  return cloud::send_org_request(session, cloud::Method::put, *path, std::move(body), stop);
}

Result<models::messages::Message> post_tool_message(const cloud::OrgSession& session, std::string_view chat_id,
                                                    std::string_view name, const Json& input,
                                                    std::stop_token stop) {
  const auto path = PathBuilder().word("chats").id(chat_id).word("tools").build();
  if (!path) return std::unexpected(fmt::format("no chat with id {}", chat_id));
  Json body = Json::object();
  body["name"] = std::string(name);
  // The input is copied into the body, so the caller's value stays unchanged.
  body["input"] = input;
  return cloud::post_org_json<models::messages::Message>(session, *path, std::move(body), stop);
}

Result<void> update_tool_message(const cloud::OrgSession& session, std::string_view message_id,
                                 const ToolUpdate& update, std::stop_token stop) {
  // The path starts at the message, not its chat, so the caller needs no chat id to report a
  // result.
  const auto path = PathBuilder().word("messages").id(message_id).word("tool").build();
  if (!path) return std::unexpected(std::string("there is no such message"));
  return cloud::send_org_request(session, cloud::Method::put, *path, tool_update_body(update), stop);
}

Result<std::optional<models::chats::Image>> fetch_message_image(const cloud::OrgSession& session,
                                                                std::string_view image_id, std::stop_token stop) {
  const auto path = PathBuilder().word("images").id(image_id).build();
  if (!path) return std::optional<models::chats::Image>{};
  return cloud::get_org_json_or_none<models::chats::Image>(session, *path, stop);
}

Result<std::optional<uploads::FileToSend>> fetch_message_file_bytes(const cloud::OrgSession& session,
                                                                    std::string_view file_id,
                                                                    std::stop_token stop) {
  const auto path = PathBuilder().word("message-files").id(file_id).build();
  // None here looks the same to the caller as a file the server does not have.
  if (!path) return std::optional<uploads::FileToSend>{};
  return cloud::get_org_json_or_none<uploads::FileToSend>(session, *path, stop);
}

}  // namespace plovern_lib::remote
