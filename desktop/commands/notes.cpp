// A lead's notes: listing, adding, changing and removing them.

#include "desktop/state/notes.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {
constexpr Command notes_rows[] = {
    command<&state::lead_notes>("lead_notes", "leadId"),
    command<&state::send_new_note>("add_note", "leadId", "text"),
    command<&state::send_note_change>("update_note", "id", "text"),
    command<&state::send_remove_note>("remove_note", "id"),
};
}  // namespace

Table notes_commands() {
  return notes_rows;
}

}  // namespace plovern_lib::commands
