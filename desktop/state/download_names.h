#pragma once

// The names a download takes in the Downloads folder. Outside names (an
// asset's, as the library holds it) become one final component, never a
// path: control characters and bidirectional controls dropped (they would
// make a name show another extension than it has), each "/", ":" and "\"
// turned into "-", then trimmed; nothing left, "." or ".." is "download". A
// leading dot stays. A name already there is numbered before its extension:
// "deck (1).pdf", "archive.tar (1).gz", ".env (1)".

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace plovern_lib::state {

inline constexpr std::string_view unusable_download_name = "download";

std::string download_file_name(std::string_view asset_name);

// The name for try n: the name itself for 0, else numbered.
std::string numbered_file_name(std::string_view name, std::uint64_t n);

// A download is written as "{name}.{16 hex digits}.partial" beside where it
// goes, a long name cut to its first 200 bytes between characters, so the
// temporary name stays within a file name's length.
inline constexpr std::size_t partial_name_keep = 200;
inline constexpr std::size_t partial_random_bytes = 8;
std::string partial_download_name(std::string_view name);
// Whether a file name has that form exactly.
bool is_partial_download_name(std::string_view file_name);

// Removes the partial downloads of ended runs from `folder` (a start's
// clean-up): only names of our form, only regular files not held by a
// download still under way in another instance.
void remove_left_partial_downloads(const std::filesystem::path& folder);

}  // namespace plovern_lib::state
