#pragma once

// The organisation's Publora keys: listed, brought, changed, removed and
// synced. A key's value is held only while the request that carries it is
// built; it is never kept, logged or answered.

#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/models/keys.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

using models::keys::AddedKey;
using models::keys::KeyChange;
using models::keys::PubloraKey;

// The keys in the server's order.
Result<std::vector<PubloraKey>> fetch_publora_keys(AppState& state, std::stop_token stop = {});
// Brings the key, trimmed and checked before the session; tells "settings".
Result<AddedKey> create_publora_key(AppState& state, std::string_view name, std::string_view key,
                                    std::stop_token stop = {});
// A new value is checked as given; tells "settings" and "channels".
Result<PubloraKey> save_publora_key_change(AppState& state, std::string_view id, const KeyChange& change,
                                           std::stop_token stop = {});
// False when the server had no such key; tells "settings" and "channels"
// either way.
Result<bool> delete_publora_key_record(AppState& state, std::string_view id, std::stop_token stop = {});
// Reads the key's accounts now; tells "settings".
Result<PubloraKey> resync_publora_key(AppState& state, std::string_view id, std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
