#include "desktop/state/notes.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/notes.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

using models::notes::Note;
using plovern_core::json::Json;

namespace {

// POST or PUT {"text"} to the note's path; the window is told of the leads
// after success.
Result<Note> send_text(AppState& state, cloud::Method method, const std::optional<std::string>& path,
                       const std::string& text, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  if (!path)
    return std::unexpected(
        std::string(method == cloud::Method::put ? "there is no such note" : "there is no such lead"));
  auto note = cloud::forget_session_if_signed_out(
      *session->client, session->token,
      cloud::request_org_json<Note>(*session, method, *path, Json{{"text", text}}, stop));
  if (!note) return note;
  state.notify_changed({Topic::leads});
  return note;
}

}  // namespace

Result<std::vector<Note>> lead_notes(AppState& state, std::string_view lead_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return remote::fetch_lead_notes(*session, lead_id, stop);
}

Result<Note> send_new_note(AppState& state, std::string_view lead_id, const std::string& text,
                           std::stop_token stop) {
  return send_text(state, cloud::Method::post,
                   cloud::PathBuilder().word("leads").id(lead_id).word("notes").build(), text, stop);
}

Result<Note> send_note_change(AppState& state, std::string_view note_id, const std::string& text,
                              std::stop_token stop) {
  return send_text(state, cloud::Method::put, cloud::PathBuilder().word("notes").id(note_id).build(), text,
                   stop);
}

Result<bool> send_remove_note(AppState& state, std::string_view note_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto path = cloud::PathBuilder().word("notes").id(note_id).build();
  bool removed = false;
  if (path) {
    auto deleted = cloud::delete_org_path(*session, *path, stop);
    if (!deleted) return deleted;
    removed = *deleted;
  }
  state.notify_changed({Topic::leads});
  return removed;
}

}  // namespace plovern_lib::state
