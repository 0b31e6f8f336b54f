#pragma once

// The vocabulary of a scrape, one actor run for one lead within a monitor
// run: what it collects and where it stands.

#include <cstdint>

#include "json/describe.h"

namespace plovern_core::scrapes {

// The codes (0 to 2) are what a run's plan carries.
enum class Source : std::uint8_t { posts, comments, reactions };

enum class Status : std::uint8_t { running, succeeded, failed };

}  // namespace plovern_core::scrapes

namespace plovern_core::json {
template <>
inline constexpr auto description<scrapes::Source> = enumeration<scrapes::Source>(
    "plovern_core::scrapes::Source", value(scrapes::Source::posts, "posts"),
    value(scrapes::Source::comments, "comments"), value(scrapes::Source::reactions, "reactions"));
PLOVERN_JSON_CODEC_DECLARE(scrapes::Source);
template <>
inline constexpr auto description<scrapes::Status> = enumeration<scrapes::Status>(
    "plovern_core::scrapes::Status", value(scrapes::Status::running, "running"),
    value(scrapes::Status::succeeded, "succeeded"), value(scrapes::Status::failed, "failed"));
PLOVERN_JSON_CODEC_DECLARE(scrapes::Status);
}  // namespace plovern_core::json
