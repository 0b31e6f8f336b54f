#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace plovern_lib::platform {

// RFC 4648 base64: standard alphabet, "=" padding, no line breaks.
std::string encode_base64(std::string_view bytes);

// The bytes of a standard base64 text ("+" and "/", "=" padding, nothing
// else), or none when it is not one.
std::optional<std::string> decode_base64(std::string_view text);

// The count of bytes decode_base64 would give, or none when it would give
// none; nothing is decoded.
std::optional<std::size_t> decoded_base64_size(std::string_view text);

}  // namespace plovern_lib::platform
