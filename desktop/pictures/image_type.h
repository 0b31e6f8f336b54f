#pragma once

// The four picture types the agent can look at, judged from a declared media
// type (a Content-Type header, what a chat message says) and from the bytes.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plovern_lib::pictures {

// "image/jpeg", "image/png", "image/gif" or "image/webp" for a declared type
// that is one of them once cut at its first ";", trimmed and lower-cased;
// none for anything else, an empty text included.
std::optional<std::string> sniff_image_type(std::string_view declared);

// The same four, told by the first bytes; none for any other content.
std::optional<std::string> image_type_of_bytes(std::string_view bytes);

}  // namespace plovern_lib::pictures
