/*
 * Each call here asks for the org session first and hands back that error before it sends
 * anything, then makes its remote request with the caller's stop token. Remote reads can end three
 * ways: an error, a success holding nothing, or a value whose parts are moved into the state type.
 * Calls that change the list of chats notify the window afterwards. Opening a message's file goes
 * further: it finds the file in the chat, works out its local path, downloads it only when no copy
 * is there, and passes the path to the opener.
 */
#include "desktop/state/chats.h"

#include <fmt/format.h>

#include "desktop/remote/chats.h"
#include "desktop/state/app_state.h"
#include "desktop/uploads/sent_files.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::state::ChatView);
PLOVERN_JSON_CODEC(plovern_lib::state::MessageImage);
PLOVERN_JSON_CODEC(plovern_lib::state::ChatChanges);

namespace plovern_lib::state {

namespace fs = std::filesystem;

Result<std::vector<models::chats::Chat>> fetch_chats(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_chat_list(*session, stop);
}

Result<std::optional<ChatChanges>> chat_changes(AppState& state, std::string_view chat_id,
                                                const models::ChatSince& since, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto changed = remote::fetch_chat_changes(*session, chat_id, since, stop);
  if (!changed) return std::unexpected(std::move(changed.error()));
  // The empty optional is a success, so a caller can tell an unknown chat from a request that
  // failed.
  if (!*changed) return std::optional<ChatChanges>{};
  // The answering flag is read from the local agent once the request is back, under the id the
  // caller passed rather than the id in the reply.
  return ChatChanges{.chat = std::move((*changed)->chat),
                     .messages = std::move((*changed)->messages),
                     .answering = is_chat_answering(*state.agent, chat_id)};
}

Result<std::optional<ChatView>> chat(AppState& state, std::string_view chat_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto shown = remote::fetch_chat_shown(*session, chat_id, stop);
  if (!shown) return std::unexpected(std::move(shown.error()));
  if (!*shown) return std::optional<ChatView>{};
  return ChatView{.chat = std::move((*shown)->chat),
                  .messages = std::move((*shown)->messages),
                  .answering = is_chat_answering(*state.agent, chat_id)};
}

Result<models::chats::Chat> start_chat(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto made = remote::create_chat(*session, stop);
  if (made) state.notify_changed({Topic::chats});
  return made;
}

Result<MessageImage> message_image(AppState& state, std::string_view image_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto image = remote::fetch_message_image(*session, image_id, stop);
  if (!image) return std::unexpected(std::move(image.error()));
  // Having no image is an error here, because this result type has no empty value to return.
  if (!*image) return std::unexpected(fmt::format("no image with id {}", image_id));
  return MessageImage{std::move((*image)->media_type), std::move((*image)->data)};
}

Result<bool> delete_org_chat(AppState& state, std::string_view chat_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto deleted = remote::send_delete_chat(*session, chat_id, stop);
  // This tests whether the call succeeded, not the bool inside. A reply of false (the chat was
  // already gone) must notify too, or the window would go on listing it.
  if (deleted) state.notify_changed({Topic::chats});
  return deleted;
}

Result<void> fetch_message_file(AppState& state, std::string_view chat_id, std::string_view file_id,
                                std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // The whole chat is read because the local path needs the message's id and the file's name, and
  // the caller has only the file's id.
  auto shown = remote::fetch_chat_shown(*session, chat_id, stop);
  if (!shown) return std::unexpected(std::move(shown.error()));
  if (!*shown) return std::unexpected(std::string("No chat of yours has that id."));
  // Both point into the messages held by `shown`, so that must stay alive and unchanged until the
  // function returns.
  const models::messages::Message* message = nullptr;
  const uploads::SentFile* file = nullptr;
  for (const auto& m : (*shown)->messages) {
    for (const auto& f : m.files)
      if (f.id == file_id) {
        message = &m;
        file = &f;
        break;
      }
    if (file) break;
  }
  if (!file) return std::unexpected(std::string("No message of this chat has that file."));
  const auto& folder = state.knowledge->folder;
  // The path is settled before the disk is looked at or bytes are requested, so a name such as
  // "../up.txt" stops here.
  const auto path = uploads::sent_file_path(folder, chat_id, message->id, file->name);
  if (!path)
    return std::unexpected(
        fmt::format("{} could not be opened: its name, or its chat's or message's id, cannot name a file here",
                    file->name));
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as present and is not
  // downloaded over. A status that can't be read counts as missing.
  if (!fs::exists(fs::symlink_status(*path, ec))) {
    auto fetched = remote::fetch_message_file_bytes(*session, file->id, stop);
    if (!fetched) return std::unexpected(std::move(fetched.error()));
    if (!*fetched) return std::unexpected(fmt::format("{} is no longer kept.", file->name));
    auto decoded = uploads::decode_sent_files({**fetched});
    if (!decoded) return std::unexpected(std::move(decoded.error()));
    // Guards the front() below, which is undefined on an empty vector.
    if (decoded->empty()) return std::unexpected(fmt::format("{} came back empty.", file->name));
    auto kept = uploads::keep_sent_file(folder, chat_id, message->id, *file, decoded->front(), stop);
    if (!kept) return std::unexpected(std::move(kept.error()));
  }
  // Asked again because the copy may have been written just now. A link to a folder is not itself
  // a directory here, so it opens as a file.
  const bool is_folder = fs::is_directory(fs::symlink_status(*path, ec));
  auto opened = state.opener(platform::OpenRequest{
      .kind = is_folder ? platform::OpenKind::folder : platform::OpenKind::file, .target = path->string()});
  if (!opened) return std::unexpected(fmt::format("{} could not be opened: {}", file->name, opened.error()));
  return {};
}

}  // namespace plovern_lib::state
