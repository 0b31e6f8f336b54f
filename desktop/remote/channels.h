#pragma once

// The organisation's channels.

#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "channels/channel.h"
#include "desktop/cloud/client.h"
#include "desktop/result.h"
#include "json/describe.h"

namespace plovern_lib::remote::channels {

struct Channels {
  std::vector<plovern_core::channels::Channel> channels;
};

// GET /channels: the organisation's channels now, in the server's order.
Result<std::vector<plovern_core::channels::Channel>> fetch_channels(const cloud::OrgSession& session,
                                                                    std::stop_token stop = {});

// PUT /channels/{platformId}/owner {"owner": …}: the channel as the server
// has it now. An id that cannot be a path segment is not found, unsent.
Result<plovern_core::channels::Channel> put_channel_owner(const cloud::OrgSession& session,
                                                          std::string_view platform_id,
                                                          const std::optional<plovern_core::channels::Owner>& owner,
                                                          std::stop_token stop = {});

}  // namespace plovern_lib::remote::channels

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::channels::Channels> = [] {
  using T = plovern_lib::remote::channels::Channels;
  return record<T>("plovern_lib::mcp::Channels", open, "The org's channels, as list_channels returns them.",
                   field("channels", &T::channels, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::channels::Channels);
}  // namespace plovern_core::json
