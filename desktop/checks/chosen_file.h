#pragma once

// The check of one file the user picked for the knowledge upload: the name
// it will be uploaded under. Its contents are read later, by the upload.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "desktop/result.h"

namespace plovern_lib::checks {

// The largest file the knowledge takes.
inline constexpr std::uint64_t chosen_file_cap = 10'485'760;

// The file's name, or why it cannot be uploaded: "{} has no usable name",
// the knowledge name check's sentence, "could not read or write the file:
// {}" when its size cannot be read (links followed), or "{} is larger than
// 10 MB".
Result<std::string> check_chosen_file(const std::filesystem::path& path);

}  // namespace plovern_lib::checks
