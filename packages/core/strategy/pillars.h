/*
 * Describes a theme to post about, shared by the org's strategy and a member's own, and maps it to
 * JSON. The two enums are read from and written as fixed lower-case strings, and `Pillar` uses
 * them for its goal and formats. Every field of a pillar may be left out, so `{}` reads as a
 * pillar with an empty id. Types described here need their codec lines in pillars.cpp too.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::strategy::pillars {

// These names overlap with a member's `Aim`, but the two are separate types: `trust` is a purpose
// here and no aim there.
enum class Purpose { awareness, trust, demand, hiring, community };
enum class Format { text, image, video, document };

// Ids and shares are carried as given: nothing here resolves an audience id
// or holds the shares to 100; publishing does.
struct Pillar {
  std::string id;
  std::string name;
  std::optional<std::string> about;
  std::vector<std::string> audience_ids;
  std::optional<Purpose> goal;
  // Whole numbers from 0 to 255: 0 is a given share, unlike unset, and even `40.0` is refused
  // because it is written as a fraction.
  std::optional<std::uint8_t> share;
  std::vector<std::string> topics;
  // Repeats are kept, so `["text","text"]` stays two entries.
  std::vector<Format> formats;
  bool operator==(const Pillar&) const = default;
};

}  // namespace plovern_core::strategy::pillars

namespace plovern_core::json {
namespace pillars_ = strategy::pillars;

template <>
inline constexpr auto description<pillars_::Purpose> = enumeration<pillars_::Purpose>(
    "plovern_core::strategy::pillars::Purpose", value(pillars_::Purpose::awareness, "awareness"),
    value(pillars_::Purpose::trust, "trust"), value(pillars_::Purpose::demand, "demand"),
    value(pillars_::Purpose::hiring, "hiring"), value(pillars_::Purpose::community, "community"));
PLOVERN_JSON_CODEC_DECLARE(pillars_::Purpose);

template <>
inline constexpr auto description<pillars_::Format> = enumeration<pillars_::Format>(
    "plovern_core::strategy::pillars::Format", value(pillars_::Format::text, "text"),
    value(pillars_::Format::image, "image"), value(pillars_::Format::video, "video"),
    value(pillars_::Format::document, "document"));
PLOVERN_JSON_CODEC_DECLARE(pillars_::Format);

// An array fills these fields in order: `["fear","Payroll without fear"]` sets `id` and `name` and
// leaves the other six at their defaults. A ninth element is refused.
template <>
inline constexpr auto description<pillars_::Pillar> = record<pillars_::Pillar>(
    "plovern_core::strategy::pillars::Pillar", closed,
    "A theme the org, or a member, posts about. In JSON:\n"
    "\n"
    "```json\n"
    "{ \"id\": \"fear\", \"name\": \"Payroll without fear\",\n"
    "  \"about\": \"The rules, deadlines and fines, made plain.\", \"audienceIds\": [\"founders\"],\n"
    "  \"goal\": \"trust\", \"share\": 40, \"topics\": [\"social insurance changes in 2027\"],\n"
    "  \"formats\": [\"text\", \"document\"] }\n"
    "```",
    field("id", &pillars_::Pillar::id, defaulted,
          "Unique in its strategy, for examples and members to name it by."),
    field("name", &pillars_::Pillar::name, defaulted), field("about", &pillars_::Pillar::about, defaulted),
    field("audienceIds", &pillars_::Pillar::audience_ids, defaulted, "The org's audiences it is for."),
    field("goal", &pillars_::Pillar::goal, defaulted),
    field("share", &pillars_::Pillar::share, defaulted,
          "Its target share of posts, in %: the shares given add up to 100 at most, and to exactly\n"
          "100 once every pillar has one."),
    field("topics", &pillars_::Pillar::topics, defaulted, "Up to 10."),
    field("formats", &pillars_::Pillar::formats, defaulted));
PLOVERN_JSON_CODEC_DECLARE(pillars_::Pillar);

}  // namespace plovern_core::json
