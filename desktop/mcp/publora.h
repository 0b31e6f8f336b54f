/*
 * Gives the shape of what the Publora tools accept, once as C++ records and once as JSON
 * descriptions. A description pairs each JSON name with a member pointer, says whether the caller
 * must give it, and carries the words that explain it. The codec declared after it is matched by a
 * PLOVERN_JSON_CODEC line in publora.cpp, so a new record needs all three, with the description
 * ahead of the codec.
 */
#pragma once

// The argument records of the Publora key and account tools; they refuse
// other keys. A key's value is a secret: no reader's message quotes it.

#include <optional>
#include <string>
#include <string_view>

#include "channels/owner.h"
#include "desktop/models/keys.h"
#include "desktop/models/publora_host.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

struct NewKeyArgs {
  std::string name;
  std::string key;
  bool operator==(const NewKeyArgs&) const = default;
};

// Shared by the remove and the sync tools, so a field added for one is asked of the other as well.
struct KeyArgs {
  std::string id;
  bool operator==(const KeyArgs&) const = default;
};

struct KeyChangeArgs {
  std::string id;
  models::keys::KeyChange change;
  bool operator==(const KeyChangeArgs&) const = default;
};

struct AccountOwnerArgs {
  std::string id;
  // Empty is a real answer here, not an oversight: it is the null that makes the account nobody's.
  std::optional<plovern_core::channels::Owner> owner;
  bool operator==(const AccountOwnerArgs&) const = default;
};

namespace texts {
// Ends in a space and new_key_end starts with one, because the host is put between them with
// nothing added.
inline constexpr std::string_view new_key_start = "The key itself, as the user gave it from ";
inline constexpr std::string_view new_key_end = " (Settings, then API).";
inline constexpr std::string_view new_key =
    models::Joined<new_key_start, models::publora_web_host, new_key_end>::text;
inline constexpr std::string_view key_id = "The key's id, from list_publora_keys.";
}  // namespace texts

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::NewKeyArgs> = [] {
  using T = plovern_lib::mcp::NewKeyArgs;
  // `secret` is set on `key` and not on `name`; keep it there when the field is edited. The
  // record's name is a plain string with a `publora` part that the C++ type lacks, so it doesn't
  // follow a rename of the type.
  return record<T>("plovern_lib::mcp::publora::NewKeyArgs", closed, "",
                   field("name", &T::name, required, "What the org calls it, once per org: \"Agency\"."),
                   field("key", &T::key, required, secret, plovern_lib::mcp::texts::new_key));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::NewKeyArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::KeyArgs> = [] {
  using T = plovern_lib::mcp::KeyArgs;
  return record<T>("plovern_lib::mcp::publora::KeyArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::texts::key_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::KeyArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::KeyChangeArgs> = [] {
  using T = plovern_lib::mcp::KeyChangeArgs;
  // `change` is required even though its parts may be left out: a call has to send the object
  // itself.
  return record<T>("plovern_lib::mcp::publora::KeyChangeArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::texts::key_id),
                   field("change", &T::change, required, "What changes; each part left out stays as it was."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::KeyChangeArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::AccountOwnerArgs> = [] {
  using T = plovern_lib::mcp::AccountOwnerArgs;
  // The key is `optional` where `id` is `required`, in step with the std::optional member that
  // holds the null case.
  return record<T>(
      "plovern_lib::mcp::publora::AccountOwnerArgs", closed, "",
      field("id", &T::id, required, "The account's id, from list_publora_accounts."),
      field("owner", &T::owner, optional,
            "Whose it is: `{ \"kind\": \"org\" }` (the org's own page), `{ \"kind\": \"member\", \"memberId\":\n"
            "\"…\" }` (a member's own profile, a user id from list_org_members), or null for nobody's."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::AccountOwnerArgs);
}  // namespace plovern_core::json
