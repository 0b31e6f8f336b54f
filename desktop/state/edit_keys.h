#pragma once

// The edit gate's keys of the items that are read and then written back
// whole, and the one way a writer of such an item takes its key: every
// writer of an item holds the same key, so a write made beside an edit
// never lands between the edit's read and its save. A writer called by an
// edit that already holds the key enters it again at once.

#include <string>
#include <string_view>
#include <utility>

#include "desktop/result.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state::edit_keys {

inline std::string idea(std::string_view id) {
  return "idea/" + std::string(id);
}
// By its id, never its number (state/issues.cpp resolves a number first).
inline std::string issue(std::string_view id) {
  return "issue/" + std::string(id);
}
inline std::string project(std::string_view id) {
  return "project/" + std::string(id);
}
inline std::string publication(std::string_view id) {
  return "publication/" + std::string(id);
}
// A repository's layer list, by the repository's id in its organisation.
inline std::string layers(std::string_view org, std::string_view repository_id) {
  return "layers/" + std::string(org) + "/" + std::string(repository_id);
}
// A skill's versions, by its name in its organisation (names are unique there).
inline std::string skill(std::string_view org, std::string_view name) {
  return "skill/" + std::string(org) + "/" + std::string(name);
}

inline constexpr std::string_view change_stopped = "The change was stopped before it was saved.";
inline constexpr std::string_view edit_stopped = "Stopped before the edit could start.";

// Runs `write` (answering a Result) holding `key`; a stop while waiting for
// it answers `stopped` and sends nothing.
template <class Write>
auto holding(AppState& state, std::string key, std::stop_token stop, Write&& write,
             std::string_view stopped = change_stopped) -> decltype(write()) {
  auto held = state.edits.enter(std::move(key), stop);
  if (!held) return std::unexpected(std::string(stopped));
  return std::forward<Write>(write)();
}

}  // namespace plovern_lib::state::edit_keys
