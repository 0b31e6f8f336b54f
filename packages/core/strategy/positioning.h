/*
 * Describes where the org stands in its market and maps it to JSON. `Positioning` holds lists of
 * the two smaller records, and reading goes from its description into theirs, so a wrong entry
 * deep in a list refuses the whole. Keys are matched exactly and unknown ones refused, while
 * missing ones leave their fields empty. org.h builds on this header and adds to the same
 * namespace. The codec lines for these types stand in positioning.cpp.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::strategy::org {

// Only `why` can be unset. `{"why":"free"}` reads with an empty `name`, but a `null` name is
// refused.
struct Alternative {
  std::string name;
  std::optional<std::string> why;
  bool operator==(const Alternative&) const = default;
};

struct Differentiator {
  std::string attribute;
  std::string value;
  bool operator==(const Differentiator&) const = default;
};

// Where the org stands: a one-liner, its market, what customers would use
// instead, and what only it does. The list limits are advice, not checks.
struct Positioning {
  // Unset is written as `null`; an empty string is a given value and is written as `""`.
  std::optional<std::string> one_liner;
  std::optional<std::string> category;
  std::vector<Alternative> alternatives;
  std::vector<Differentiator> differentiators;
  bool operator==(const Positioning&) const = default;
};

}  // namespace plovern_core::strategy::org

namespace plovern_core::json {
namespace org_ = strategy::org;

template <>
inline constexpr auto description<org_::Alternative> = record<org_::Alternative>(
    "plovern_core::strategy::org::Alternative", closed, "What a customer would use instead, and why they do.",
    field("name", &org_::Alternative::name, defaulted), field("why", &org_::Alternative::why, defaulted));
PLOVERN_JSON_CODEC_DECLARE(org_::Alternative);

// Both keys may be missing and then read as empty strings, but `Value` or `values` is refused as
// an unknown key.
template <>
inline constexpr auto description<org_::Differentiator> =
    record<org_::Differentiator>("plovern_core::strategy::org::Differentiator", closed,
                                 "Something only the org does (`attribute`), and what it gives (`value`).",
                                 field("attribute", &org_::Differentiator::attribute, defaulted),
                                 field("value", &org_::Differentiator::value, defaulted));
PLOVERN_JSON_CODEC_DECLARE(org_::Differentiator);

template <>
inline constexpr auto description<org_::Positioning> = record<org_::Positioning>(
    "plovern_core::strategy::org::Positioning", closed,
    "Where the org stands (after a published positioning method). In JSON:\n"
    "\n"
    "```json\n"
    "{ \"oneLiner\": \"Payroll for teams of 5\u2013200 in Egypt and the Gulf, run in an afternoon.\",\n"
    "  \"category\": \"payroll software\",\n"
    "  \"alternatives\": [{ \"name\": \"spreadsheets\", \"why\": \"free, until the first fine\" }],\n"
    "  \"differentiators\": [{ \"attribute\": \"files social insurance itself\",\n"
    "                        \"value\": \"no month-end trip to the office\" }] }\n"
    "```",
    field("oneLiner", &org_::Positioning::one_liner, defaulted, "What the org does, for whom, in one line."),
    field("category", &org_::Positioning::category, defaulted,
          "The market it is in, as its buyers would name it."),
    field("alternatives", &org_::Positioning::alternatives, defaulted,
          "What its customers would use without it, up to 8."),
    field("differentiators", &org_::Positioning::differentiators, defaulted,
          "What only it does, and what that gives its customers, up to 6."));
PLOVERN_JSON_CODEC_DECLARE(org_::Positioning);

}  // namespace plovern_core::json
