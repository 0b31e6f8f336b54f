// The lead note tools: what every proposal for a lead is written to follow.
#include "desktop/mcp/notes.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/one_item.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/notes.h"
#include "json/record.h"

namespace plovern_core::json {
// Covers the three records that carry a note's text or id. LeadArgs, which get_lead_notes takes,
// is not among them.
PLOVERN_JSON_CODEC(plovern_lib::mcp::LeadNoteArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::NoteArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::NoteTextArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {

namespace {

using models::notes::Note;
using models::notes::Notes;

// Wraps the list in Notes, so the answer is a record and not a bare list. A lead without notes
// gives an empty list, while a failed read gives the error.
Result<Notes> get_lead_notes(AppState& state, const LeadArgs& args, std::stop_token stop) {
  auto notes = state::lead_notes(state, args.lead_id, stop);
  if (!notes) return std::unexpected(std::move(notes.error()));
  return Notes{std::move(*notes)};
}
// The text goes on exactly as given; the saved note or the error comes back as it is.
Result<Note> add_lead_note(AppState& state, const LeadNoteArgs& args, std::stop_token stop) {
  return state::send_new_note(state, args.lead_id, args.text, stop);
}
// A failed call becomes an error, but any value returned is an answer, wrapped in Changed.
Result<Changed> remove_lead_note(AppState& state, const NoteArgs& args, std::stop_token stop) {
  auto removed = state::send_remove_note(state, args.note_id, stop);
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Changed{*removed};
}
// The note is found by its own id, so no lead is named, and the new text replaces the old instead
// of being added to it.
Result<Note> update_lead_note(AppState& state, const NoteTextArgs& args, std::stop_token stop) {
  return state::send_note_change(state, args.note_id, args.text, stop);
}

}  // namespace

// clang-format off
const Tool note_tools_rows[] = {
    tool<LeadArgs, Notes, &get_lead_notes>("get_lead_notes", "The user's notes about engaging with a lead, oldest first. Every proposal for the lead is written to follow all of them."),
    tool<LeadNoteArgs, Note, &add_lead_note>("add_lead_note", "Saves a note about engaging with a lead, for every proposal for them from now on. Save what the user asks you to remember, one note per thing, in their words."),
    tool<NoteArgs, Changed, &remove_lead_note>("remove_lead_note", "Forgets a note about a lead."),
    tool<NoteTextArgs, Note, &update_lead_note>("update_lead_note", "Rewrites a note about a lead, e.g. to make it clearer or merge another into it (then remove the other)."),
};
// clang-format on
const ToolTable note_tools{note_tools_rows};

}  // namespace plovern_lib::mcp
