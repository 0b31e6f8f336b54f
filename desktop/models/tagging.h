#pragma once

// The organisation's lead tags and company tags, what retagging many leads or
// companies did, and the turning of tag names into tag ids.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "desktop/result.h"
#include "json/describe.h"
#include "tagging/subject.h"

namespace plovern_lib::models::tagging {

// A name is unique in its set whatever its case.
struct SubjectTag {
  std::string id;
  std::string name;
  std::string description;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const SubjectTag&) const = default;
};

struct Retagged {
  std::uint32_t tagged = 0;
  std::vector<std::string> missing;  // the ids given that were not retagged
  bool operator==(const Retagged&) const = default;
};

// The id of the tag each name stands for, in the order of `names`; a name
// matches a tag when both, trimmed and lower-cased, are equal. Fails with
// one message naming every name that matches none.
Result<std::vector<std::string>> resolve_subject_tags(
    plovern_core::tagging::Subject subject, const std::vector<SubjectTag>& tags,
    const std::vector<std::string>& names);

}  // namespace plovern_lib::models::tagging

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::models::tagging::SubjectTag> = [] {
  using T = plovern_lib::models::tagging::SubjectTag;
  return record<T>(
      "plovern_lib::models::tagging::SubjectTag", open, "A lead's or a company's tag.",
      field("id", &T::id, required),
      field("name", &T::name, required, "\"Decision maker\"; unique in its set whatever its case."),
      field("description", &T::description, required, "What a lead or company must be to get it."),
      field("createdBy", &T::created_by, required), field("createdAt", &T::created_at, required),
      field("updatedAt", &T::updated_at, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::tagging::SubjectTag);

template <>
inline constexpr auto description<plovern_lib::models::tagging::Retagged> = [] {
  using T = plovern_lib::models::tagging::Retagged;
  return record<T>(
      "plovern_lib::models::tagging::Retagged", open,
      "What changing the tags of many leads or companies at once did (api/src/tagging, `retag`):\n"
      "how many of the ids given were the org's and so retagged, and those that were not (unknown,\n"
      "another org's, or a lead removed).\n\n"
      "  3 ids given, 1 of them no lead's → { tagged: 2, missing: [\"<that id>\"] }",
      field("tagged", &T::tagged, required), field("missing", &T::missing, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::models::tagging::Retagged);
}  // namespace plovern_core::json
