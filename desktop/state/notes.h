#pragma once

// A lead's notes: what every proposal for that lead is written to follow.
// Texts go to the server unchanged; it checks them.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/notes.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

Result<std::vector<models::notes::Note>> lead_notes(AppState& state, std::string_view lead_id,
                                                    std::stop_token stop = {});
// POST /leads/{leadId}/notes {"text"}: the note as the server made it.
Result<models::notes::Note> send_new_note(AppState& state, std::string_view lead_id, const std::string& text,
                                          std::stop_token stop = {});
// PUT /notes/{id} {"text"}: the changed note.
Result<models::notes::Note> send_note_change(AppState& state, std::string_view note_id,
                                             const std::string& text, std::stop_token stop = {});
// DELETE /notes/{id}: true when removed, false when the server had no such
// note; the window is told either way.
Result<bool> send_remove_note(AppState& state, std::string_view note_id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
