#pragma once

// One of the organisation's channels: a social account connected to its
// Publora account, with the connection's members laid flat beside its
// platform and whose it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "channels/owner.h"
#include "channels/platform.h"
#include "json/describe.h"
#include "json/joined.h"
#include "plovern/web_hosts.h"

namespace plovern_core::channels {

struct Channel {
  Platform platform = Platform::linkedin;
  std::string platform_id;  // the platform's name, a dash and Publora's own id
  std::optional<std::string> display_name;
  std::optional<std::string> username;
  std::optional<std::string> profile_image_url;
  std::optional<std::string> profile_url;
  std::optional<std::string> connection_status;  // Publora's word, passed on as is
  std::optional<Owner> owner;
  bool operator==(const Channel&) const = default;
};

// Which member of a Publora connection a key names: 0 `platformId`,
// 1 `displayName`, 2 `username`, 3 `profileImageUrl`, 4 `profileUrl`,
// 5 `connectionStatus`, 6 any other key (compared byte for byte).
constexpr std::size_t identify_connection_field(std::string_view key) {
  constexpr std::string_view names[] = {"platformId",      "displayName", "username",
                                        "profileImageUrl", "profileUrl",  "connectionStatus"};
  std::size_t at = 0;
  while (at < std::size(names) && names[at] != key) ++at;
  return at;
}

namespace texts {
// LinkedIn's host without its "www." prefix, as a profile address shows it.
inline constexpr std::string_view linkedin_bare_host =
    build::linkedin_web_host.starts_with("www.") ? build::linkedin_web_host.substr(4) : build::linkedin_web_host;
inline constexpr std::string_view channel_start =
    "One of the org's channels, as the API answers it and the desktop reads it: Publora's\n"
    "connection, its fields as Publora names them, beside its platform, and whose it is, which the\n"
    "API keeps (Publora knows no owner). In JSON:\n\n"
    "```json\n"
    "{ \"platform\": \"linkedin\", \"platformId\": \"linkedin-Tz9W5i6ZYG\", \"displayName\": \"Mira Kestel\",\n"
    "  \"username\": \"kestel\", \"profileImageUrl\": null, \"profileUrl\": \"https://";
inline constexpr std::string_view channel_end =
    "/in/kestel\",\n"
    "  \"connectionStatus\": \"active\", \"owner\": { \"kind\": \"member\", \"memberId\": \"<user>\" } }\n"
    "```";
inline constexpr std::string_view channel = json::Joined<channel_start, linkedin_bare_host, channel_end>::text;
inline constexpr std::string_view status_start =
    "`active`, or `reconnect_required` when the user must reconnect it on ";
inline constexpr std::string_view status_end = ".\nPublora's own value, passed on as is.";
inline constexpr std::string_view connection_status =
    json::Joined<status_start, build::publora_web_host, status_end>::text;
}  // namespace texts

}  // namespace plovern_core::channels

namespace plovern_core::json {
template <>
inline constexpr auto description<channels::Channel> = [] {
  using T = channels::Channel;
  return record<T>(
      "plovern_core::channels::Channel", open, channels::texts::channel, field("platform", &T::platform, required),
      field("platformId", &T::platform_id, required,
            "Its id in Publora, \"linkedin-Tz9W5i6ZYG\": what comments are published with."),
      field("displayName", &T::display_name, optional), field("username", &T::username, optional),
      field("profileImageUrl", &T::profile_image_url, optional), field("profileUrl", &T::profile_url, optional),
      field("connectionStatus", &T::connection_status, optional, channels::texts::connection_status),
      field("owner", &T::owner, defaulted, null_as_default, "Whose it is; none until someone in the org says."));
}();
PLOVERN_JSON_CODEC_DECLARE(channels::Channel);
}  // namespace plovern_core::json
