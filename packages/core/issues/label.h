/*
 * Defines an issue label and, beside it, the description that gives its JSON keys, schema texts
 * and required fields.
 */
#pragma once

#include <cstdint>
#include <string>

#include "json/describe.h"

namespace plovern_core::issues {
namespace label {
struct IssueLabel {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;
  // Compares names exactly: `Bug` and `bug` differ here, although an org can't hold both.
  bool operator==(const IssueLabel&) const = default;
};
}  // namespace label
using label::IssueLabel;
}  // namespace plovern_core::issues

namespace plovern_core::json {
// All three keys are required; `created_at` is `createdAt` in JSON, so renaming the member leaves
// the format unchanged.
template <>
inline constexpr auto description<issues::IssueLabel> = record<issues::IssueLabel>(
    "plovern_core::issues::label::IssueLabel", open.exact_array_form(),
    "One of the org's issue labels. In JSON:\n`{ \"id\": \"…\", \"name\": \"Bug\", \"createdAt\": 1792000000000 }`.",
    field("id", &issues::IssueLabel::id, required),
    field("name", &issues::IssueLabel::name, required, "Unique in its org whatever its case, 1 to 40 characters."),
    field("createdAt", &issues::IssueLabel::created_at, required));
PLOVERN_JSON_CODEC_DECLARE(issues::IssueLabel);
}  // namespace plovern_core::json
