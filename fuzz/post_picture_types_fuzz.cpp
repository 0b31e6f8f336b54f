// Feeds a picture's answer as a web host sends it, its Content-Type up to
// the first line feed and its body after, to the type checks of the post
// pictures fetcher: whatever comes, each answers one of the four types or
// none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/pictures/image_type.h"

namespace {
bool one_of_four(const std::optional<std::string>& type) {
  return !type || *type == "image/jpeg" || *type == "image/png" || *type == "image/gif" ||
         *type == "image/webp";
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\n');
  const std::string_view header = input.substr(0, cut);
  const std::string_view body = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  if (!one_of_four(plovern_lib::pictures::sniff_image_type(header))) std::abort();
  if (!one_of_four(plovern_lib::pictures::image_type_of_bytes(body))) std::abort();
  return 0;
}
