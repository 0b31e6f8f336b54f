/*
 * Sends the calls on an organisation's Publora keys: list, add, change, delete and sync. Calls on
 * one key first build its path through key_path and send nothing when the id cannot be a path
 * segment. The shared cloud helpers do the sending and read the answer as the record named in the
 * call.
 */
#include "desktop/remote/publora_keys.h"

#include <optional>
#include <string>

#include "desktop/cloud/path.h"
#include "desktop/cloud/requests.h"
#include "json/record.h"

namespace plovern_lib::remote::publora_keys {

namespace {

namespace json = plovern_core::json;

// "/publora/keys/{id}" and what follows; none for an id that cannot be a
// path segment.
std::optional<std::string> key_path(std::string_view id, std::string_view then = {}) {
  cloud::PathBuilder path;
  path.word("publora").word("keys").id(id);
  if (!then.empty()) path.word(then);
  return path.build();
}

// The error for an unusable id, shared by the change and the sync.
std::string no_such_key() {
  return "there is no such key";
}

}  // namespace

Result<KeyList> fetch_keys(const cloud::OrgSession& session, std::stop_token stop) {
  return cloud::get_org_json<KeyList>(session, "/publora/keys", stop);
}

Result<AddedKey> post_key(const cloud::OrgSession& session, std::string_view name, std::string_view key,
                          std::stop_token stop) {
  json::Json body = json::Json::object();
  body["name"] = std::string(name);
  body["key"] = std::string(key);
  return cloud::post_org_json<AddedKey>(session, "/publora/keys", std::move(body), stop, {std::string(key)});
}

Result<PubloraKey> put_key_change(const cloud::OrgSession& session, std::string_view id,
                                  const KeyChange& change, std::stop_token stop) {
  auto path = key_path(id);
  if (!path) return std::unexpected(no_such_key());
  json::Json body;
  try {
    // Writing the record can throw; the catch turns that into the error text of the result, so
    // callers have one way of failing to handle.
    body = json::to_json(change);
  } catch (const std::exception& e) {
    return std::unexpected("the key's change could not be sent: " + std::string(e.what()));
  }
  return cloud::put_org_json<PubloraKey>(session, *path, std::move(body), stop, {change.key.value_or("")});
}

Result<bool> delete_key(const cloud::OrgSession& session, std::string_view id, std::stop_token stop) {
  auto path = key_path(id);
  // An unusable id counts as a key the server does not have, so it gives false, where a change or
  // a sync gives an error.
  if (!path) return false;
  return cloud::delete_org_path(session, *path, stop);
}

Result<PubloraKey> post_key_sync(const cloud::OrgSession& session, std::string_view id, std::stop_token stop) {
  auto path = key_path(id, "sync");
  if (!path) return std::unexpected(no_such_key());
  // The body is an empty object, not an absent one.
  return cloud::post_org_json<PubloraKey>(session, *path, json::Json::object(), stop);
}

}  // namespace plovern_lib::remote::publora_keys
