/*
 * Turns three loose arguments into one of two kinds of change, a full replacement or an addition
 * and removal, and refuses a mix of both or nothing at all.
 */
#include "checks/tag_checks.h"

#include <fmt/format.h>

#include <algorithm>

namespace plovern_core::checks {

std::expected<TagChange, std::string> check_tag_change(std::optional<std::vector<std::string>> set,
                                                       std::vector<std::string> add,
                                                       std::vector<std::string> remove) {
  // Presence decides, not content: an empty list here is a valid change that takes every tag off.
  if (set) {
    if (!add.empty() || !remove.empty())
      return std::unexpected(
          std::string("give either the tags to set, or those to add and remove, not both"));
    return TagChange(SetTags{std::move(*set)});
  }
  if (add.empty() && remove.empty())
    return std::unexpected(std::string("name the tags to add or remove, or those to set"));
  // Only a clash between the two lists is refused; a name given twice in one list passes through.
  for (const auto& name : add)
    if (std::find(remove.begin(), remove.end(), name) != remove.end())
      return std::unexpected(fmt::format("\"{}\" is both added and removed", name));
  return TagChange(AddRemoveTags{std::move(add), std::move(remove)});
}

}  // namespace plovern_core::checks
