/*
 * Reads and changes a lead's notes through the server. Each call first asks for a session with an
 * org and returns that error before anything is sent. A change that the server accepts is followed
 * by a message to the window about the leads; a failed one, or a plain read, gives none.
 */
#include "desktop/state/notes.h"

#include "desktop/remote/notes.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

using models::notes::Note;

namespace {

// Sends a note's text; the window is told of the leads after success.
template <auto Send>
Result<Note> send_text(AppState& state, std::string_view id, const std::string& text, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // `Send` is fixed at compile time, so adding and changing a note share this body; for one `id`
  // is the lead, for the other the note.
  auto note = Send(*session, id, text, stop);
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
  return send_text<&remote::send_new_note>(state, lead_id, text, stop);
}

Result<Note> send_note_change(AppState& state, std::string_view note_id, const std::string& text,
                              std::stop_token stop) {
  return send_text<&remote::send_note_change>(state, note_id, text, stop);
}

Result<bool> send_remove_note(AppState& state, std::string_view note_id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto removed = remote::send_remove_note(*session, note_id, stop);
  // Tests the Result, not the bool inside it. A false, for a note the server didn't have, counts
  // as success and still reaches the message below.
  if (!removed) return removed;
  state.notify_changed({Topic::leads});
  return removed;
}

}  // namespace plovern_lib::state
