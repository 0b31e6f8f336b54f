#pragma once

// The one shape of the edits that read a text and write it back (edit_issue,
// edit_project, edit_idea): hold the item's key in the edit gate, read its
// text, make the edits in turn, and write the result back. The write goes
// even when no edit changed anything; a failed read or edit writes nothing.
// A description (edit_issue, edit_project) edits none as "" and is written
// back alone, null when it is empty or white space.

#include <optional>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "desktop/result.h"
#include "desktop/state/app_state.h"
#include "desktop/state/edit_keys.h"
#include "edits/apply.h"
#include "edits/edit.h"
#include "json/patch.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

// The shape under both: hold the key `key_of(session)` names, read(session)
// the text (Result<std::string>), make the edits in turn, and
// write(session, std::string) the whole new text (Result<void>), every
// request through the one session read when the edit began; a failed read
// or edit writes nothing, a failed write answers no hunks.
template <class Key, class Read, class Write>
Result<plovern_core::edits::Edited> edit_held_text(AppState& state, Key&& key_of,
                                                   const std::vector<plovern_core::edits::Edit>& edits,
                                                   std::stop_token stop, Read read, Write write) {
  return edit_keys::holding_in_org(
      state, std::forward<Key>(key_of), stop,
      [&](const cloud::OrgSession& session) -> Result<plovern_core::edits::Edited> {
        auto text = read(session);
        if (!text) return std::unexpected(std::move(text.error()));
        auto edited = plovern_core::edits::edit_text(*text, edits);
        if (!edited) return std::unexpected(std::move(edited.error()));
        auto written = write(session, std::move(edited->text));
        if (!written) return std::unexpected(std::move(written.error()));
        return plovern_core::edits::Edited{std::move(edited->hunks)};
      },
      edit_keys::edit_stopped);
}

// read(session) answers Result<std::optional<std::string>>;
// write(session, Patch) answers Result<void>.
template <class Key, class Read, class Write>
Result<plovern_core::edits::Edited> edit_description(AppState& state, Key&& key_of,
                                                     const std::vector<plovern_core::edits::Edit>& edits,
                                                     std::stop_token stop, Read read, Write write) {
  using Patch = plovern_core::json::Patch<std::string>;
  return edit_held_text(
      state, std::forward<Key>(key_of), edits, stop,
      [&](const cloud::OrgSession& session) -> Result<std::string> {
        auto description = read(session);
        if (!description) return std::unexpected(std::move(description.error()));
        return description->value_or(std::string());
      },
      [&](const cloud::OrgSession& session, std::string text) {
        return write(session,
                     plovern_core::unicode::trim(text).empty() ? Patch::null() : Patch::of(std::move(text)));
      });
}

}  // namespace plovern_lib::state
