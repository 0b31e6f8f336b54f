#pragma once

// The organisation's Publora keys on the server. A key's value goes out only
// in the body that brings or replaces it; every answer carries its hint.

#include <stop_token>
#include <string_view>

#include "desktop/cloud/client.h"
#include "desktop/models/keys.h"
#include "desktop/result.h"

namespace plovern_lib::remote::publora_keys {

using models::keys::AddedKey;
using models::keys::KeyChange;
using models::keys::KeyList;
using models::keys::PubloraKey;

// GET /publora/keys.
Result<KeyList> fetch_keys(const cloud::OrgSession& session, std::stop_token stop = {});
// POST /publora/keys {"name", "key"}.
Result<AddedKey> post_key(const cloud::OrgSession& session, std::string_view name, std::string_view key,
                          std::stop_token stop = {});
// PUT /publora/keys/{id} with the change's parts present.
Result<PubloraKey> put_key_change(const cloud::OrgSession& session, std::string_view id,
                                  const KeyChange& change, std::stop_token stop = {});
// DELETE /publora/keys/{id}: false when the server has no such key.
Result<bool> delete_key(const cloud::OrgSession& session, std::string_view id, std::stop_token stop = {});
// POST /publora/keys/{id}/sync {}.
Result<PubloraKey> post_key_sync(const cloud::OrgSession& session, std::string_view id,
                                 std::stop_token stop = {});

}  // namespace plovern_lib::remote::publora_keys
