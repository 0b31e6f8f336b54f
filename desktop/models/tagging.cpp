/*
 * Compiles the codecs of the tag records and turns tag names into tag ids. The lookup is all or
 * nothing: ids are returned only if every name matched, otherwise one message lists the names left
 * over and the tags there are.
 */
#include "desktop/models/tagging.h"

#include <fmt/format.h>

#include "desktop/result.h"
#include "unicode/unicode.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::models::tagging::SubjectTag);
PLOVERN_JSON_CODEC(plovern_lib::models::tagging::Retagged);
}  // namespace plovern_core::json

namespace plovern_lib::models::tagging {

namespace {
std::string quoted_list(const std::vector<std::string>& texts) {
  std::string out;
  for (const auto& text : texts) {
    if (!out.empty()) out += ", ";
    out += fmt::format("\"{}\"", text);
  }
  return out;
}
}  // namespace

Result<std::vector<std::string>> resolve_subject_tags(
    plovern_core::tagging::Subject subject, const std::vector<SubjectTag>& tags,
    const std::vector<std::string>& names) {
  // Lowered once and kept parallel to `tags`, so an index means the same tag in both.
  std::vector<std::string> lowered;
  lowered.reserve(tags.size());
  for (const auto& tag : tags)
    lowered.push_back(plovern_core::unicode::to_lower(plovern_core::unicode::trim(tag.name)));

  std::vector<std::string> ids;
  std::vector<std::string> unmatched;
  for (const auto& name : names) {
    // Kept in the caller's own case for the error message; only `wanted` is lowered.
    const std::string_view trimmed = plovern_core::unicode::trim(name);
    const std::string wanted = plovern_core::unicode::to_lower(trimmed);
    // Stops at the first match, so an earlier tag wins over a later equal one. Reaching
    // tags.size() means no match.
    std::size_t i = 0;
    while (i < tags.size() && lowered[i] != wanted) ++i;
    if (i < tags.size())
      ids.push_back(tags[i].id);
    else
      unmatched.emplace_back(trimmed);
  }
  // An empty `names` also ends here, as a success with no ids.
  if (unmatched.empty()) return ids;

  const std::string_view word = plovern_core::tagging::word(subject);
  std::vector<std::string> tag_names;
  tag_names.reserve(tags.size());
  for (const auto& tag : tags) tag_names.push_back(tag.name);
  const std::string known = tags.empty() ? fmt::format("the org has no {} tags", word)
                                         : fmt::format("the {} tags are {}", word, quoted_list(tag_names));
  return std::unexpected(fmt::format("no {} tag named {}; {}", word, quoted_list(unmatched), known));
}

}  // namespace plovern_lib::models::tagging
