// What a fetched file's answer and address give the library: the first line
// is the answer's Content-Type, the rest the address. A type read is
// lower-case visible ASCII (tabs allowed) holding a "/"; a name is never
// empty and always valid UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/state/asset_add.h"
#include "unicode/unicode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto line = input.find('\n');
  const std::string_view type = input.substr(0, line);
  const std::string_view address = line == std::string_view::npos ? std::string_view() : input.substr(line + 1);
  if (auto read = plovern_lib::state::announced_media_type(type)) {
    if (read->find('/') == std::string::npos) std::abort();
    for (const char c : *read)
      if ((c < 0x20 && c != '\t') || c > 0x7E || (c >= 'A' && c <= 'Z')) std::abort();
  }
  const auto name = plovern_lib::state::name_from_address(address);
  if (name.empty() || !plovern_core::unicode::is_valid_utf8(name)) std::abort();
  return 0;
}
