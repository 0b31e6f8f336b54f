#pragma once

#include <string_view>

namespace plovern_lib {
// The application's version, as the build was configured.
std::string_view version();
}  // namespace plovern_lib
