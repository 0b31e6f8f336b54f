/*
 * Pairs each plain argument struct with a constexpr description that ties its members to JSON
 * keys, from which a tool call's arguments are decoded. The structs hold no logic; the key texts
 * tell the caller where an id comes from.
 */
#pragma once

// The argument records of the lead note tools. Each refuses other keys; the
// texts are passed on as given.

#include <string>

#include "json/describe.h"

namespace plovern_lib::mcp {

struct LeadNoteArgs {
  std::string lead_id;
  std::string text;
  bool operator==(const LeadNoteArgs&) const = default;
};

struct NoteArgs {
  std::string note_id;
  bool operator==(const NoteArgs&) const = default;
};

// Carries no lead id: the note's id alone names what to change, and the new text replaces the old
// one whole.
struct NoteTextArgs {
  std::string note_id;
  std::string text;
  bool operator==(const NoteTextArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::LeadNoteArgs> = [] {
  using T = plovern_lib::mcp::LeadNoteArgs;
  // The order of the fields shows in refusals: a stray key "note" is answered with "expected
  // `leadId` or `text`".
  return record<T>(
      "plovern_lib::mcp::LeadNoteArgs", closed, "",
      field("leadId", &T::lead_id, required, "The lead's id, from list_leads."),
      field("text", &T::text, required,
            "One thing to remember about engaging with this lead, in the user's words: \"Keep it\n"
            "short\", \"Reply in Egyptian Arabic\", \"Never joke about her company\"."));
}();
// Declares the codec only; a source file has to expand PLOVERN_JSON_CODEC for the type, as
// one_item.cpp does for its records.
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::LeadNoteArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::NoteArgs> = [] {
  using T = plovern_lib::mcp::NoteArgs;
  return record<T>("plovern_lib::mcp::NoteArgs", closed, "",
                   field("noteId", &T::note_id, required, "The note's id, from get_lead_notes."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::NoteArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::NoteTextArgs> = [] {
  using T = plovern_lib::mcp::NoteTextArgs;
  return record<T>(
      "plovern_lib::mcp::NoteTextArgs", closed, "",
      field("noteId", &T::note_id, required, "The note's id, from get_lead_notes."),
      field("text", &T::text, required, "Its new text: one thing to remember about engaging with the lead."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::NoteTextArgs);
}  // namespace plovern_core::json
