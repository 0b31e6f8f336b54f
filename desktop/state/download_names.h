#pragma once

// The names a download takes in the Downloads folder. Outside names (an
// asset's, as the library holds it) become one final component, never a
// path: control characters and bidirectional controls dropped (they would
// make a name show another extension than it has), each "/", ":" and "\"
// turned into "-", then trimmed; nothing left, "." or ".." is "download". A
// leading dot stays. A name already there is numbered before its extension:
// "deck (1).pdf", "archive.tar (1).gz", ".env (1)".

#include <cstdint>
#include <string>
#include <string_view>

namespace plovern_lib::state {

inline constexpr std::string_view unusable_download_name = "download";

std::string download_file_name(std::string_view asset_name);

// The name for try n: the name itself for 0, else numbered.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

}  // namespace plovern_lib::state
