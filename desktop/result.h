#pragma once

// The one result type above the remote layer: a value, or the sentence that
// tells the user why there is none.

#include <expected>
#include <string>

namespace plovern_lib {

template <class T>
using Result = std::expected<T, std::string>;

}  // namespace plovern_lib
