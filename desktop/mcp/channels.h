/*
 * Holds what set_channel_owner reads from its caller, and beside it the description that ties each
 * JSON key to its member and carries the text about it. The codec is declared here and completed
 * in channels.cpp.
 */
#pragma once

// The arguments of set_channel_owner; they refuse other keys.

#include <optional>
#include <string>

#include "channels/owner.h"
#include "json/describe.h"

namespace plovern_lib::mcp {

struct ChannelOwnerArgs {
  std::string channel;  // its platformId
  // Empty for nobody's. The key is not required, so a call with `channel` alone carries an empty
  // owner too.
  std::optional<plovern_core::channels::Owner> owner;
  bool operator==(const ChannelOwnerArgs&) const = default;
};

}  // namespace plovern_lib::mcp

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::mcp::ChannelOwnerArgs> = [] {
  using T = plovern_lib::mcp::ChannelOwnerArgs;
  return record<T>(
      "plovern_lib::mcp::ChannelOwnerArgs", closed, "",
      field("channel", &T::channel, required,
            "The channel, by its `platformId` from list_channels: \"linkedin-Tz9W5i6ZYG\"."),
      field("owner", &T::owner, optional,
            "Whose it is: `{ \"kind\": \"org\" }` (the org's own page), `{ \"kind\": \"member\", \"memberId\":\n"
            "\"…\" }` (a member's own account, a user id from list_org_members), or null for nobody's."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::ChannelOwnerArgs);
}  // namespace plovern_core::json
