/*
 * Compares the period's posts by format, tag, length and source, with one group type for all four.
 * A group is named by a string key, and only the list it stands in tells what kind of key that is.
 * The position in a list carries the ranking, so keep the order when copying or filtering.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::insights::works {

struct Group {
  // Plain text rather than an enumeration, because the same member holds both the fixed words of
  // formats, lengths and sources and the free names of tags.
  std::string key;
  std::uint32_t posts = 0;
  double rate = 0;  // the median rate
  bool operator==(const Group&) const = default;
};

// Four comparisons of the period's posts, each the best group first.
struct WhatWorks {
  std::vector<Group> formats;
  // As a post can be in several of these groups, their post counts can add up to more than the
  // posts of the period.
  std::vector<Group> tags;
  // The bounds work out as 299 characters short, 300 to 1,299 medium, and 1,300 long.
  std::vector<Group> lengths;
  std::vector<Group> sources;
  // Vectors are compared position by position, so the same groups ranked in another order make an
  // unequal record.
  bool operator==(const WhatWorks&) const = default;
};

}  // namespace plovern_core::insights::works

namespace plovern_core::json {
template <>
inline constexpr auto description<insights::works::Group> = record<insights::works::Group>(
    "plovern_core::insights::works::Group", closed.exact_array_form(),
    "One group of posts: what they share, how many there were, and their median rate.",
    field("key", &insights::works::Group::key, required), field("posts", &insights::works::Group::posts, required),
    field("rate", &insights::works::Group::rate, required));
PLOVERN_JSON_CODEC_DECLARE(insights::works::Group);

template <>
inline constexpr auto description<insights::works::WhatWorks> = record<insights::works::WhatWorks>(
    "plovern_core::insights::works::WhatWorks", closed.exact_array_form(),
    "The four comparisons, each group the best first. In JSON:\n\n"
    "```json\n"
    "{ \"formats\": [{ \"key\": \"document\", \"posts\": 4, \"rate\": 0.052 }, …],\n"
    "  \"tags\": [{ \"key\": \"Hiring\", \"posts\": 6, \"rate\": 0.044 }, …],\n"
    "  \"lengths\": [{ \"key\": \"medium\", … }], \"sources\": [{ \"key\": \"ref\", … }] }\n"
    "```",
    field("formats", &insights::works::WhatWorks::formats, required,
          "By what posts carried: `text`, `image`, `video`, `document`."),
    field("tags", &insights::works::WhatWorks::tags, required,
          "By content tag, by its name; a post with two tags counts in both."),
    field("lengths", &insights::works::WhatWorks::lengths, required,
          "By length: `short` (under 300 characters), `medium`, `long` (1,300 or more)."),
    field("sources", &insights::works::WhatWorks::sources, required,
          "By where it came from: `ref` (drafted from a ref) or `own`."));
PLOVERN_JSON_CODEC_DECLARE(insights::works::WhatWorks);
}  // namespace plovern_core::json
