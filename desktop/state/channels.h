#pragma once

#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "channels/channel.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

// The organisation's channels now, in the server's order.
Result<std::vector<plovern_core::channels::Channel>> fetch_channels(AppState& state,
                                                                    std::stop_token stop = {});

// Says whose the channel is (none: nobody's); tells "channels".
Result<plovern_core::channels::Channel> save_channel_owner(AppState& state, std::string_view platform_id,
                                                           const std::optional<plovern_core::channels::Owner>& owner,
                                                           std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
