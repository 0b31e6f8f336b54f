#pragma once

#include <string_view>

namespace plovern_core::files {

// The media type of a file by the extension of its name (the text after its
// last "."), "application/octet-stream" for any it does not know.
std::string_view mime_type_of_file_name(std::string_view file_name);

}  // namespace plovern_core::files
