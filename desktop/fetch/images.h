#pragma once

// The pictures of an activity's post, fetched for the agent to look at: with
// a question to the proposal writer, and as the images of
// `view_activity_media`. Every picture goes through the one outbound fetcher.

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

#include "desktop/models/image.h"
#include "desktop/cloud/http.h"
#include "media/media.h"
#include "plovern/build_settings.h"

namespace plovern_lib::fetch {

inline constexpr std::size_t max_image_bytes = 5'242'880;
// One picture's whole fetch, redirects and body included.
inline constexpr std::chrono::seconds image_timeout{15};

// The images' addresses in order, then the card's picture, at most `limit`;
// neither checked nor de-duplicated.
std::vector<std::string> picture_addresses(const plovern_core::media::Media& media, std::size_t limit);

// The pictures that arrived, one request at a time and in the addresses'
// order, each in base64 with its media type. A picture is left out, and not
// replaced, when its address is not http or https (after redirects too), its
// fetch fails or takes over 15 s, its answer is not 2xx, its Content-Type is
// missing, not visible ASCII or none of JPEG, PNG, GIF and WebP, its body
// passes 5 MiB while it arrives, or its bytes are none of those four. The
// media type answered is the one the bytes show: a picture labelled PNG that
// is a JPEG is sent as JPEG, which is what the agent's reader decodes by.
std::vector<models::Image> fetch_post_images(cloud::HttpClient& http,
                                            const std::vector<std::string>& addresses,
                                            std::stop_token stop = {}, bool allow_loopback = build::dev_build,
                                            std::chrono::milliseconds timeout = image_timeout);

}  // namespace plovern_lib::fetch
