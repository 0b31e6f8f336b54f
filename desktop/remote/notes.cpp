/*
 * Reads, adds, changes and removes notes with the caller's session. Each call builds its path from
 * the id first, and an id the builder refuses ends the call before anything is sent. Both writes
 * share send_text, which takes the path still unchecked together with the sentence to fail with.
 */
#include "desktop/remote/notes.h"

#include "desktop/cloud/requests.h"

namespace plovern_lib::remote {

using models::notes::Note;

namespace {

// POST or PUT {"text"} to the note's path.
Result<Note> send_text(const cloud::OrgSession& session, cloud::Method method,
                       const std::optional<std::string>& path, std::string_view unknown,
                       const std::string& text, std::stop_token stop) {
  // Checked here so that both callers can pass the result of build() straight in; past this line
  // the path may be dereferenced.
  if (!path) return std::unexpected(std::string(unknown));
  // The request fails with a CloudError but Result carries a sentence, so the outcome goes through
  // this call, which needs the client and the token to drop the session.
  return cloud::forget_session_if_signed_out(
      *session.client, session.token,
      cloud::request_org_json<Note>(session, method, *path, plovern_core::json::Json{{"text", text}}, stop));
}

}  // namespace

Result<std::vector<models::notes::Note>> fetch_lead_notes(const cloud::OrgSession& session,
                                                          std::string_view lead_id, std::stop_token stop) {
  auto path = cloud::PathBuilder().word("leads").id(lead_id).word("notes").build();
  if (!path) return std::unexpected(std::string("there is no such lead"));
  auto notes = cloud::get_org_json<models::notes::Notes>(session, *path, stop);
  if (!notes) return std::unexpected(std::move(notes.error()));
  // Moves the list out of its wrapper record, which ends with this call, instead of copying each
  // note.
  return std::move(notes->notes);
}

Result<Note> send_new_note(const cloud::OrgSession& session, std::string_view lead_id,
                           const std::string& text, std::stop_token stop) {
  return send_text(session, cloud::Method::post,
                   cloud::PathBuilder().word("leads").id(lead_id).word("notes").build(),
                   "there is no such lead", text, stop);
}

Result<Note> send_note_change(const cloud::OrgSession& session, std::string_view note_id,
                              const std::string& text, std::stop_token stop) {
  return send_text(session, cloud::Method::put, cloud::PathBuilder().word("notes").id(note_id).build(),
                   "there is no such note", text, stop);
}

Result<bool> send_remove_note(const cloud::OrgSession& session, std::string_view note_id,
                              std::stop_token stop) {
  auto path = cloud::PathBuilder().word("notes").id(note_id).build();
  // A refused id counts as a note that was not there, so removing gives false where the writes
  // above give an error.
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

}  // namespace plovern_lib::remote
