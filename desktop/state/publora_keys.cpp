/*
 * Lists, adds, changes, deletes and resyncs an org's Publora keys through calls to the server.
 * Each operation needs an org session from the shared state and hands a failure back unchanged.
 * New key text is checked before the session is asked for, so a refused one costs no request. The
 * operations that alter something announce the topics concerned once the server has answered, and
 * announce nothing on failure.
 */
#include "desktop/state/publora_keys.h"

#include "desktop/remote/publora_keys.h"
#include "desktop/remote/socials.h"
#include "desktop/state/app_state.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace keys = remote::publora_keys;

Result<std::vector<PubloraKey>> fetch_publora_keys(AppState& state, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto list = keys::fetch_keys(*session, stop);
  if (!list) return std::unexpected(std::move(list.error()));
  // Only the keys leave the reply; moving them out of the local list spares a copy.
  return std::move(list->keys);
}

Result<AddedKey> create_publora_key(AppState& state, std::string_view name, std::string_view key,
                                    std::stop_token stop) {
  const auto trimmed = plovern_core::unicode::trim(key);
  // The trimmed text is both checked and posted, so blanks around a pasted key do not count
  // against it.
  if (auto refused = remote::socials::check_publora_key_text(trimmed)) return std::unexpected(std::move(*refused));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto added = keys::post_key(*session, name, trimmed, stop);
  if (!added) return added;
  state.notify_changed({Topic::settings});
  return added;
}

Result<PubloraKey> save_publora_key_change(AppState& state, std::string_view id, const KeyChange& change,
                                           std::stop_token stop) {
  // A change may leave the key as it is, and then there is no text to check.
  if (change.key)
    if (auto refused = remote::socials::check_publora_key_text(*change.key))
      return std::unexpected(std::move(*refused));
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto changed = keys::put_key_change(*session, id, change, stop);
  if (!changed) return changed;
  state.notify_changed({Topic::settings, Topic::channels});
  return changed;
}

Result<bool> delete_publora_key_record(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto removed = keys::delete_key(*session, id, stop);
  if (!removed) return removed;
  state.notify_changed({Topic::settings, Topic::channels});
  return removed;
}

Result<PubloraKey> resync_publora_key(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto synced = keys::post_key_sync(*session, id, stop);
  if (!synced) return synced;
  state.notify_changed({Topic::settings});
  return synced;
}

}  // namespace plovern_lib::state
