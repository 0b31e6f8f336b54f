#pragma once

// The failure of an operation whose earlier requests already took effect:
// its sentence, followed by how many of them did, so the user knows what
// stays done on the server.
//
//   failed_after_some("Too many.", 50, "recorded")
//     == "Too many. (50 recorded before that stay recorded.)"

#include <cstdint>
#include <string>
#include <string_view>

namespace plovern_lib::state {

// The sentence alone when `done` is 0.
std::string failed_after_some(std::string failure, std::uint64_t done, std::string_view verb);

}  // namespace plovern_lib::state
