#pragma once

// The wording of what is wrong with a tag before it is created or changed.
// The texts are only read; whether they are stored trimmed is the caller's.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "tagging/subject.h"

namespace plovern_core::tagging {

// Characters in a tag's name, once trimmed.
inline constexpr std::size_t max_name_chars = 40;

// None when an activity tag with this name and description is acceptable.
std::optional<std::string> describe_tag_problem(std::string_view name, std::string_view description);

// The same for a tag of leads or of companies.
std::optional<std::string> describe_subject_tag_problem(Subject subject, std::string_view name,
                                                        std::string_view description);

}  // namespace plovern_core::tagging
