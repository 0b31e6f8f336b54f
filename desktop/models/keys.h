/*
 * Defines the value types that carry the organisation's keys, and for each a constexpr description
 * that pairs its members with JSON names and says which may be missing. PubloraKey is the common
 * part: KeyList holds several in order and AddedKey holds one beside those of the same value,
 * while KeyChange travels the other way, towards the server. Only KeyChange has room for a key's
 * value; the rest carry at most its hint. The codecs are declared here and compiled in keys.cpp,
 * so a new type needs a line in both.
 */
#pragma once

// The organisation's Publora keys as the server shows them (never a key's
// value), and a change to one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/models/publora_host.h"
#include "json/describe.h"

namespace plovern_lib::models::keys {

enum class KeyStatus { working, refused };

// The defaults serve a key built in code; one read from JSON has to bring `publishes` and `status`
// itself, since the description requires both.
struct PubloraKey {
  std::string id;
  std::string name;
  // In `pub_7Hq2Lk9Z…a4Rt` the 12 are `pub_7Hq2Lk9Z`, prefix included, and the 4 are `a4Rt`.
  std::string hint;  // the value's first 12 and last 4 characters
  bool publishes = false;
  KeyStatus status = KeyStatus::working;
  std::optional<std::int64_t> synced_at;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // Compares the times too, so the same key is unequal to its earlier copy once `synced_at` has
  // moved.
  bool operator==(const PubloraKey&) const = default;
};

// Each part left out stays as it was, and is left out when written. `key` is
// a secret: it goes only into the request body that replaces the value.
struct KeyChange {
  std::optional<std::string> name;
  std::optional<std::string> key;
  // A set false is still set: `if (change.publishes)` holds for it, so look at the value and not
  // only at whether there is one.
  std::optional<bool> publishes;  // only true means anything
  bool operator==(const KeyChange&) const = default;
};

// The organisation's keys, in the order they were brought: the server's
// answer to the list, and the tool's.
struct KeyList {
  std::vector<PubloraKey> keys;
  bool operator==(const KeyList&) const = default;
};

// What bringing a key answered: the key, and the keys of the same value.
struct AddedKey {
  PubloraKey key;
  std::vector<PubloraKey> same_as;
  bool operator==(const AddedKey&) const = default;
};

namespace texts {
// The pieces are named constants because Joined takes them as template arguments. The space after
// "from" and the comma before "in place" belong to them, so the host is put in bare.
inline constexpr std::string_view key_start = "Its new value, from ";
inline constexpr std::string_view key_end = ", in place of the old one.";
inline constexpr std::string_view key = Joined<key_start, publora_web_host, key_end>::text;
}  // namespace texts

}  // namespace plovern_lib::models::keys

namespace plovern_core::json {
// KeyStatus is described before PubloraKey, and PubloraKey before the two records that hold it: an
// explicit specialization has to be declared before anything instantiates the template for that
// type.
template <>
inline constexpr auto description<plovern_lib::models::keys::KeyStatus> = [] {
  using E = plovern_lib::models::keys::KeyStatus;
  // JSON carries the quoted names, not the enumerators: renaming an enumerator leaves the wire
  // alone, changing a string does not.
  return enumeration<E>(
      "plovern_lib::models::keys::KeyStatus", EnumFlags{.own_name = true, .object_form = true},
      "How a key stood at its last sync: Publora took it (`working`), or refused it (`refused`), its\n"
      "value to be saved again.",
      value(E::working, "working"), value(E::refused, "refused"));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::keys::KeyStatus);

template <>
inline constexpr auto description<plovern_lib::models::keys::PubloraKey> = [] {
  using T = plovern_lib::models::keys::PubloraKey;
  return record<T>(
      "plovern_lib::models::keys::PubloraKey", open.exact_array_form(),
      "One of the org's Publora keys: never its value, only its hint.\n\n"
      "```json\n"
      "{ \"id\": \"…\", \"name\": \"Agency\", \"hint\": \"pub_7Hq2Lk9Z…a4Rt\", \"publishes\": false,\n"
      "  \"status\": \"working\", \"syncedAt\": 1791000000000, \"createdBy\": \"…\",\n"
      "  \"createdAt\": 1791000000000, \"updatedAt\": 1791000000000 }\n"
      "```",
      field("id", &T::id, required),
      field("name", &T::name, required, "What the org calls it: \"Agency\", once per org whatever its case."),
      field("hint", &T::hint, required, "Its first 12 and last 4 characters, the middle hidden."),
      field("publishes", &T::publishes, required,
            "Whether the org's posts live in its Publora: one key of the org's at most."),
      field("status", &T::status, required, "How it stood at its last sync."),
      field("syncedAt", &T::synced_at, optional,
            "When its accounts were last read from Publora; null before its first sync."),
      field("createdBy", &T::created_by, required, "The admin who brought it."),
      field("createdAt", &T::created_at, required), field("updatedAt", &T::updated_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::keys::PubloraKey);

template <>
inline constexpr auto description<plovern_lib::models::keys::KeyChange> = [] {
  using T = plovern_lib::models::keys::KeyChange;
  // `omit_when_absent` makes a partial change possible: with only `name` set, the text has the one
  // key `name`, where a plain optional field would add a null for each of the others.
  return record<T>(
      "plovern_lib::models::keys::KeyChange", closed,
      "A change to a key, each part left out staying as it was. In JSON: `{ \"name\": \"Agency EU\" }`,\n"
      "`{ \"key\": \"pub_7Hq2Lk9Z…\" }`, `{ \"publishes\": true }`.",
      field("name", &T::name, optional, omit_when_absent, "Its new name."),
      field("key", &T::key, optional, omit_when_absent, secret, plovern_lib::models::keys::texts::key),
      field("publishes", &T::publishes, optional, omit_when_absent,
            "Only true: the org's posts go out through this key from now on."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::keys::KeyChange);

template <>
inline constexpr auto description<plovern_lib::models::keys::KeyList> = [] {
  using T = plovern_lib::models::keys::KeyList;
  return record<T>("plovern_lib::mcp::publora::KeyList", open, "The org's keys, as list_publora_keys returns them.",
                   field("keys", &T::keys, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::keys::KeyList);

template <>
inline constexpr auto description<plovern_lib::models::keys::AddedKey> = [] {
  using T = plovern_lib::models::keys::AddedKey;
  return record<T>("plovern_lib::models::keys::AddedKey", open,
                   "What bringing a key answered: it, and the org's keys of the same value (the same key may be\n"
                   "brought twice, under another name).",
                   field("key", &T::key, required), field("sameAs", &T::same_as, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::keys::AddedKey);
}  // namespace plovern_core::json
