#pragma once

// The edit gate's keys of the items that are read and then written back
// whole, and the one way a writer of such an item takes its key: every
// writer of an item holds the same key, so a write made beside an edit
// never lands between the edit's read and its save. A writer called by an
// edit that already holds the key enters it again at once.

#include <string>
#include <string_view>
#include <utility>

#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state::edit_keys {

// Every key names the item's kind and its organisation, then the item.
inline std::string in_org(std::string_view kind, std::string_view org, std::string_view item) {
  return std::string(kind) + "/" + std::string(org) + "/" + std::string(item);
}
inline std::string idea(std::string_view org, std::string_view id) {
  return in_org("idea", org, id);
}
// By its id, never its number (state/issues.cpp resolves a number first).
inline std::string issue(std::string_view org, std::string_view id) {
  return in_org("issue", org, id);
}
inline std::string project(std::string_view org, std::string_view id) {
  return in_org("project", org, id);
}
inline std::string publication(std::string_view org, std::string_view id) {
  return in_org("publication", org, id);
}
// A repository's layer list, by the repository's id.
inline std::string layers(std::string_view org, std::string_view repository_id) {
  return in_org("layers", org, repository_id);
}
// A skill's versions, by its name (names are unique in an organisation).
inline std::string skill(std::string_view org, std::string_view name) {
  return in_org("skill", org, name);
}

// What holding_in_org takes to name the key `key(org, id)` of an item in the
// organisation an edit began in.
inline auto of(std::string (*key)(std::string_view org, std::string_view id), std::string_view id) {
  return [key, id](const cloud::OrgSession& session) { return key(session.org, id); };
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

// Runs `write(session)` holding the key `key_of(session)` answers
// (Result<std::string>), the session read once, before anything else: the
// key, every read and the save all name the organisation the edit began in,
// whatever the working org becomes meanwhile. A failed `key_of` answers its
// failure, nothing sent under a key.
template <class Key, class Write>
auto holding_in_org(AppState& state, Key&& key_of, std::stop_token stop, Write&& write,
                    std::string_view stopped = change_stopped)
    -> decltype(write(std::declval<const cloud::OrgSession&>())) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  const cloud::OrgSession& held = *session;
  Result<std::string> key = std::forward<Key>(key_of)(held);
  if (!key) return std::unexpected(std::move(key.error()));
  return holding(
      state, std::move(*key), stop, [&] { return std::forward<Write>(write)(held); }, stopped);
}

}  // namespace plovern_lib::state::edit_keys
