#pragma once

// The user's blocklist of LinkedIn profiles that never become leads, and
// what is already known about a profile when it is added as a lead.

#include <cstdint>
#include <optional>
#include <string>

#include "json/describe.h"

namespace plovern_lib::models::blocklist {

struct Blocked {
  std::string id;
  std::string linkedin_url;  // canonical, as the server wrote it
  std::int64_t created_at = 0;
  bool operator==(const Blocked&) const = default;
};

}  // namespace plovern_lib::models::blocklist

namespace plovern_lib::models::leads {

// One profile's details as a page showed them, sent along when it is added.
struct Seen {
  std::string profile;
  std::optional<std::string> name;
  std::optional<std::string> headline;
  std::optional<std::string> location;
  std::optional<std::string> picture_url;
  bool operator==(const Seen&) const = default;
};

}  // namespace plovern_lib::models::leads

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::blocklist::Blocked> = [] {
  using T = plovern_lib::models::blocklist::Blocked;
  return record<T>("plovern_lib::models::blocklist::Blocked", open, "A profile on the blocklist.",
                   field("id", &T::id, required),
                   field("linkedinUrl", &T::linkedin_url, required,
                         "The profile, canonical: \"https://www.linkedin.com/in/mira-kestel\"."),
                   field("createdAt", &T::created_at, required, "When it was blocked, in milliseconds."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::blocklist::Blocked);
template <>
inline constexpr auto description<plovern_lib::models::leads::Seen> = [] {
  using T = plovern_lib::models::leads::Seen;
  return record<T>(
      "plovern_lib::models::leads::Seen", closed,
      "One profile's [`Details`], as `add_leads` takes them alongside its list of profiles: the\n"
      "profile in any form [`canonical_url`] accepts, then what its page shows. Flat rather than\n"
      "nesting [`Details`]: the JSON reader cannot refuse unknown fields of a nested record.",
      field("profile", &T::profile, required, "The LinkedIn profile, as in `profiles`."),
      field("name", &T::name, optional),
      field("headline", &T::headline, optional, "What they do: \"Head of Talent at Tamrick\"."),
      field("location", &T::location, optional, "Where they are: \"Cairo, Egypt\"."),
      field("pictureUrl", &T::picture_url, optional, "Their profile picture's address on LinkedIn's servers."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::leads::Seen);
}  // namespace plovern_core::json
