#pragma once

#include <stop_token>
#include <vector>

#include "channels/channel.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
namespace state {

// The organisation's channels now, in the server's order.
Result<std::vector<plovern_core::channels::Channel>> fetch_channels(AppState& state,
                                                                    std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
