/*
 * Finds the first problem with a tag and words it for the reader, or returns none. The name is
 * checked before the description, so one message comes back at a time. Both public functions share
 * these checks and differ only in how they word a missing description.
 */
#include "tagging/check.h"

#include <fmt/format.h>

#include "unicode/unicode.h"

namespace plovern_core::tagging {

namespace {
// The checks on the name, which both families share.
std::optional<std::string> describe_name_problem(std::string_view name) {
  const std::string_view trimmed = unicode::trim(name);
  if (trimmed.empty()) return "a tag needs a name";
  // The trimmed name is measured: 40 characters with spaces around them pass, 41 do not.
  if (unicode::count_chars(trimmed) > max_name_chars)
    return fmt::format("a tag's name is at most {} characters; say more in its description", max_name_chars);
  return std::nullopt;
}

bool has_description(std::string_view description) {
  return !unicode::trim(description).empty();
}
}  // namespace

std::optional<std::string> describe_tag_problem(std::string_view name, std::string_view description) {
  if (auto problem = describe_name_problem(name)) return problem;
  if (has_description(description)) return std::nullopt;
  return "a tag needs a description: what an activity must be about to get it";
}

std::optional<std::string> describe_subject_tag_problem(Subject subject, std::string_view name,
                                                        std::string_view description) {
  if (auto problem = describe_name_problem(name)) return problem;
  if (has_description(description)) return std::nullopt;
  // For Subject::lead this reads "what a lead must be to get it".
  return fmt::format("a tag needs a description: what a {} must be to get it", word(subject));
}

}  // namespace plovern_core::tagging
