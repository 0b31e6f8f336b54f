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

}  // namespace plovern_core::channels

namespace plovern_core::json {
template <>
inline constexpr auto description<channels::Channel> = [] {
  using T = channels::Channel;
  return record<T>(
      "plovern_core::channels::Channel", open, "", field("platform", &T::platform, required),
      field("platformId", &T::platform_id, required), field("displayName", &T::display_name, optional),
      field("username", &T::username, optional), field("profileImageUrl", &T::profile_image_url, optional),
      field("profileUrl", &T::profile_url, optional),
      field("connectionStatus", &T::connection_status, optional), field("owner", &T::owner, optional));
}();
PLOVERN_JSON_CODEC_DECLARE(channels::Channel);
}  // namespace plovern_core::json
