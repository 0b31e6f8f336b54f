#pragma once

// The one shape of edit_issue and edit_project: hold the item as named in
// the edit gate, read its description (none edits as ""), make the edits in
// turn, and write the result back as the description alone, null when it is
// empty or white space. The write goes even when no edit changed anything;
// a failed read or edit writes nothing.

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "desktop/result.h"
#include "desktop/state/app_state.h"
#include "edits/apply.h"
#include "edits/edit.h"
#include "json/patch.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

// read() answers Result<std::optional<std::string>>; write(Patch) answers
// Result<void>.
template <class Read, class Write>
Result<plovern_core::edits::Edited> edit_description(AppState& state, std::string gate_key,
                                                     const std::vector<plovern_core::edits::Edit>& edits,
                                                     std::stop_token stop, Read read, Write write) {
  auto held = state.edits.enter(std::move(gate_key), stop);
  if (!held) return std::unexpected(std::string("Stopped before the edit could start."));
  auto description = read();
  if (!description) return std::unexpected(std::move(description.error()));
  auto edited = plovern_core::edits::edit_text(description->value_or(std::string()), edits);
  if (!edited) return std::unexpected(std::move(edited.error()));
  using Patch = plovern_core::json::Patch<std::string>;
  auto written = write(plovern_core::unicode::trim(edited->text).empty() ? Patch::null()
                                                                         : Patch::of(std::move(edited->text)));
  if (!written) return std::unexpected(std::move(written.error()));
  return plovern_core::edits::Edited{std::move(edited->hunks)};
}

}  // namespace plovern_lib::state
