#pragma once

// The pictures of an activity, fetched to go with a question to the agent.

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/agent/launch.h"
#include "desktop/cloud/http.h"
#include "media/media.h"
#include "plovern/build_settings.h"

namespace plovern_lib::fetch {

inline constexpr std::size_t max_image_bytes = 5'242'880;

// The images' addresses in order, then the card's picture, at most `limit`.
std::vector<std::string> pick_image_addresses(const plovern_core::media::Media& media, std::size_t limit);

// The pictures that arrived, in order, each with its media type and its body
// in base64; a picture that fails, is no image or is over 5 MiB is left out.
std::vector<agent::Image> fetch_images(cloud::HttpClient& http, const std::vector<std::string>& addresses,
                                       std::stop_token stop = {}, bool allow_loopback = build::dev_build);

}  // namespace plovern_lib::fetch
