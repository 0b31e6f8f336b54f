#pragma once

// What the collector stored for one activity beyond its card: the whole item
// the Apify actor returned, and the pictures of its post fetched from their
// own addresses.

#include <cstddef>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

#include "desktop/agent/launch.h"
#include "desktop/result.h"
#include "json/json.h"
#include "media/media.h"

namespace plovern_lib {
class AppState;
namespace state {

// GET /activities/{id}/raw, any JSON value; none when the server has no such
// activity (or no item for it).
Result<std::optional<plovern_core::json::Json>> activity_item(AppState& state, std::string_view activity_id,
                                                              std::stop_token stop = {});

// At most this many pictures of one post are fetched.
inline constexpr std::size_t max_post_pictures = 10;

// The activity's media as stored, and those of its pictures that arrived.
struct ActivityMedia {
  plovern_core::media::Media media;
  std::vector<agent::Image> pictures;
};

// The activity (none for no such activity), then its post's pictures: the
// images in order, then the card's, at most 10, one at a time. A picture
// that fails is left out; nothing of a picture fails the call.
Result<std::optional<ActivityMedia>> activity_media(AppState& state, std::string_view activity_id,
                                                    std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
