#pragma once

// The check of a change of the tags of many leads or companies at once.

#include <expected>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace plovern_core::checks {

// Every subject gets exactly these tags (none: every tag taken off).
struct SetTags {
  std::vector<std::string> names;
  bool operator==(const SetTags&) const = default;
};
// Each subject's other tags stay.
struct AddRemoveTags {
  std::vector<std::string> add;
  std::vector<std::string> remove;
  bool operator==(const AddRemoveTags&) const = default;
};
struct TagChange : std::variant<SetTags, AddRemoveTags> {
  using variant::variant;
};

// Names are compared exactly as given: neither trimmed nor lower-cased.
std::expected<TagChange, std::string> check_tag_change(std::optional<std::vector<std::string>> set,
                                                       std::vector<std::string> add,
                                                       std::vector<std::string> remove);

}  // namespace plovern_core::checks
