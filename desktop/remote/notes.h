#pragma once

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/models/notes.h"
#include "desktop/result.h"

namespace plovern_lib::remote {

// GET /leads/{leadId}/notes: the lead's notes in the server's order. A 404
// is a failure like any other.
Result<std::vector<models::notes::Note>> fetch_lead_notes(const cloud::OrgSession& session,
                                                          std::string_view lead_id,
                                                          std::stop_token stop = {});
// POST /leads/{leadId}/notes {"text"}; "there is no such lead" for an id the
// path cannot take. A 401 forgets the session.
Result<models::notes::Note> send_new_note(const cloud::OrgSession& session, std::string_view lead_id,
                                          const std::string& text, std::stop_token stop = {});
// PUT /notes/{noteId} {"text"}; "there is no such note" for an id the path
// cannot take. A 401 forgets the session.
Result<models::notes::Note> send_note_change(const cloud::OrgSession& session, std::string_view note_id,
                                             const std::string& text, std::stop_token stop = {});
// DELETE /notes/{noteId}: whether the server had it (false for an id the
// path cannot take, nothing sent).
Result<bool> send_remove_note(const cloud::OrgSession& session, std::string_view note_id,
                              std::stop_token stop = {});

}  // namespace plovern_lib::remote
