/*
 * Holds the record of a social account and describes its JSON form. Each key is bound to a member
 * by pointer, with a text for the schema where the meaning needs one, and the codec declared at
 * the end is compiled in socials.cpp. The text on the connection status is joined at compile time
 * around the web host, so the host is not spelled out a second time here.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "channels/owner.h"
#include "channels/platform.h"
#include "desktop/models/publora_host.h"
#include "json/describe.h"

namespace plovern_lib::models::socials {

// One of the organisation's social accounts, as the keys' syncs found it.
struct PubloraAccount {
  std::string id;
  // Publora's id for the account, distinct from `id`; it can carry the platform in front, as in
  // "linkedin-Tz9W5i6ZYG".
  std::string platform_id;
  plovern_core::channels::Platform platform = plovern_core::channels::Platform::linkedin;
  std::optional<std::string> name;
  std::optional<std::string> username;
  std::optional<std::string> picture_url;
  std::optional<std::string> profile_url;
  // A plain string rather than an enumeration, so a word not known here still reads.
  std::optional<std::string> connection_status;  // Publora's word, passed on as is
  std::optional<plovern_core::channels::Owner> owner;
  // Required in JSON, so an account no key reaches is written with an empty list, not with the key
  // left out.
  std::vector<std::string> key_ids;  // oldest first; empty once no key reaches it
  std::int64_t seen_at = 0;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const PubloraAccount&) const = default;
};

namespace texts {
// String literals cannot be template arguments, so each part given to Joined, even the lone full
// stop, is a named constant. The space at the end keeps the last word apart from the host.
inline constexpr std::string_view connection_status_start =
    "Publora's word for how it stands: \"active\", or \"reconnect_required\" when someone must\n"
    "connect it again on ";
inline constexpr std::string_view period = ".";
inline constexpr std::string_view connection_status =
    Joined<connection_status_start, publora_web_host, period>::text;
}  // namespace texts

}  // namespace plovern_lib::models::socials

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::socials::PubloraAccount> = [] {
  using T = plovern_lib::models::socials::PubloraAccount;
  // The defaults in the struct serve code that builds one. When reading JSON, a key marked
  // required must be there even if its member has a default, as `platform` does.
  return record<T>(
      "plovern_lib::models::socials::PubloraAccount", open,
      "One of the org's accounts.\n\n"
      "```json\n"
      "{ \"id\": \"…\", \"platformId\": \"linkedin-Tz9W5i6ZYG\", \"platform\": \"linkedin\", \"name\": "
      "\"Maya Thornton\",\n"
      "  \"username\": \"mayathornton\", \"pictureUrl\": null, \"profileUrl\": "
      "\"https://www.linkedin.com/in/maya-thornton/\",\n"
      "  \"connectionStatus\": \"active\", \"owner\": { \"kind\": \"member\", \"memberId\": \"…\" },\n"
      "  \"keyIds\": [\"…\"], \"seenAt\": 1791000000000, … }\n"
      "```",
      field("id", &T::id, required),
      field("platformId", &T::platform_id, required, "Publora's id: \"linkedin-Tz9W5i6ZYG\"."),
      field("platform", &T::platform, required), field("name", &T::name, optional),
      field("username", &T::username, optional), field("pictureUrl", &T::picture_url, optional),
      field("profileUrl", &T::profile_url, optional),
      field("connectionStatus", &T::connection_status, optional,
            plovern_lib::models::socials::texts::connection_status),
      field("owner", &T::owner, optional,
            "Whose it is: the org's (its page), a member's (their own profile); null while nobody's."),
      field("keyIds", &T::key_ids, required,
            "The keys reaching it, by id, oldest first; none once no key does (unreached)."),
      field("seenAt", &T::seen_at, required, "When a key's sync last saw it."),
      field("createdAt", &T::created_at, required), field("updatedAt", &T::updated_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::socials::PubloraAccount);
}  // namespace plovern_core::json
