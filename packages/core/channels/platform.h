#pragma once

#include <cstdint>

#include "json/describe.h"

namespace plovern_core::channels {

// A social platform. Its code inside the application is its position in this
// list; every JSON form carries the text.
enum class Platform : std::uint8_t {
  linkedin = 0,
  twitter = 1,
  threads = 2,
  bluesky = 3,
  mastodon = 4,
  instagram = 5,
  facebook = 6,
  tiktok = 7,
  youtube = 8,
  pinterest = 9,
  telegram = 10,
};

}  // namespace plovern_core::channels

namespace plovern_core::json {
template <>
inline constexpr auto description<channels::Platform> = enumeration<channels::Platform>(
    "plovern_core::channels::Platform", value(channels::Platform::linkedin, "linkedin"),
    value(channels::Platform::twitter, "twitter"), value(channels::Platform::threads, "threads"),
    value(channels::Platform::bluesky, "bluesky"), value(channels::Platform::mastodon, "mastodon"),
    value(channels::Platform::instagram, "instagram"), value(channels::Platform::facebook, "facebook"),
    value(channels::Platform::tiktok, "tiktok"), value(channels::Platform::youtube, "youtube"),
    value(channels::Platform::pinterest, "pinterest"), value(channels::Platform::telegram, "telegram"));
PLOVERN_JSON_CODEC_DECLARE(channels::Platform);
}  // namespace plovern_core::json
