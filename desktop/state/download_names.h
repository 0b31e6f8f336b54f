#pragma once

// The names a download takes in the Downloads folder. Outside names (an
// asset's, as the library holds it) become one final component, never a
// path: bidirectional controls dropped, each "/", ":", "\", NUL and other
// control character turned into "-", then trimmed and stripped of leading
// dots (so no download lands hidden); nothing usable left is "download". A
// name already there is numbered before its extension: "deck (1).pdf",
// "archive.tar (1).gz", "env (1)".

#include <cstdint>
#include <string>
#include <string_view>

namespace plovern_lib::state {

inline constexpr std::string_view unusable_download_name = "download";

std::string download_file_name(std::string_view asset_name);

// The name for try n: the name itself for 0, else numbered.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

}  // namespace plovern_lib::state
