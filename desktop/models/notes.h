#pragma once

// One thing the user wants remembered about engaging with a lead, in their
// own words. The client checks neither its length nor its emptiness: the
// server does.

#include <cstdint>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_lib::models::notes {

struct Note {
  std::string id;
  std::string lead_id;
  std::string text;
  std::int64_t created_at = 0;
  bool operator==(const Note&) const = default;
};

// A lead's notes, in the server's order (oldest first).
struct Notes {
  std::vector<Note> notes;
  bool operator==(const Notes&) const = default;
};

}  // namespace plovern_lib::models::notes

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::notes::Note> = [] {
  using T = plovern_lib::models::notes::Note;
  return record<T>("plovern_lib::models::notes::Note", open.no_array_form(), "",
                   field("id", &T::id, required), field("leadId", &T::lead_id, required),
                   field("text", &T::text, required), field("createdAt", &T::created_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::notes::Note);
template <>
inline constexpr auto description<plovern_lib::models::notes::Notes> = [] {
  using T = plovern_lib::models::notes::Notes;
  return record<T>("plovern_lib::models::notes::Notes", open.no_array_form(), "",
                   field("notes", &T::notes, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::notes::Notes);
}  // namespace plovern_core::json
