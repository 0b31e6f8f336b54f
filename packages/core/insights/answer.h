/*
 * Holds the top record of the insights answer and ties each of its members to a JSON name. The
 * weekly figures, best times, comparisons and top lists come from the included headers, each with
 * a description of its own. Nothing is computed here, and the codec declared at the end is
 * compiled in answer.cpp.
 */
#pragma once

// The organisation's content insights for a period, as the server computes
// them; the application hands them on unchanged.

#include <cstdint>
#include <vector>

#include "insights/times.h"
#include "insights/top.h"
#include "insights/weeks.h"
#include "insights/works.h"
#include "json/describe.h"

namespace plovern_core::insights::answer {

struct Insights {
  // Both ends count, so the period that follows one ending at 1792600000000 has to start at
  // 1792600000001, or that instant falls in two periods.
  std::int64_t after = 0;   // the period's first instant, inside it
  std::int64_t before = 0;  // its last, inside it too
  // Counted once however many channels it went to: a publication sent to three channels adds 1
  // here and up to 3 to the posts below.
  std::uint32_t publications = 0;
  std::uint32_t posts = 0;
  std::vector<weeks::Week> weeks;
  std::vector<times::BestTime> best_times;
  works::WhatWorks what_works;
  top::Top top;
  bool operator==(const Insights&) const = default;
};

}  // namespace plovern_core::insights::answer

namespace plovern_core::insights {
using answer::Insights;
}

namespace plovern_core::json {
// The strings are the JSON names, so renaming a member leaves the JSON as it was, while changing a
// string changes the answer.
template <>
inline constexpr auto description<insights::Insights> = record<insights::Insights>(
    "plovern_core::insights::answer::Insights", closed.exact_array_form(),
    "The org's insights for a period. In JSON:\n\n"
    "```json\n"
    "{ \"after\": 1790000000000, \"before\": 1792600000000, \"publications\": 12, \"posts\": 18,\n"
    "  \"weeks\": [ … ], \"bestTimes\": [ … ], \"whatWorks\": { … }, \"top\": { … } }\n"
    "```",
    field("after", &insights::Insights::after, required,
          "The period, in milliseconds, both ends in: what went out within it."),
    field("before", &insights::Insights::before, required),
    field("publications", &insights::Insights::publications, required, "How many publications went out in it."),
    field("posts", &insights::Insights::posts, required,
          "How many posts, one per channel each went out on, Publora measured."),
    field("weeks", &insights::Insights::weeks, required),
    field("bestTimes", &insights::Insights::best_times, required),
    field("whatWorks", &insights::Insights::what_works, required), field("top", &insights::Insights::top, required));
PLOVERN_JSON_CODEC_DECLARE(insights::Insights);
}  // namespace plovern_core::json
