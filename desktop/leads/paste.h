#pragma once

// Pasted LinkedIn profiles, in any layout: the entries are the pieces between
// commas and Unicode white space, empty pieces dropped, each kept as given.

#include <string_view>
#include <vector>

namespace plovern_lib::search {

// Views into `text`, in order; duplicates stay.
std::vector<std::string_view> split_pasted_profiles(std::string_view text);

}  // namespace plovern_lib::search
