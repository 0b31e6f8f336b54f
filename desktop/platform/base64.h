#pragma once

#include <string>
#include <string_view>

namespace plovern_lib::platform {

// RFC 4648 base64: standard alphabet, "=" padding, no line breaks.
std::string encode_base64(std::string_view bytes);

}  // namespace plovern_lib::platform
