/*
 * Names a picture's media type in two independent ways: from a declared type, by cleaning the text
 * and looking it up, and from content, by mapping the result of sniff_format to the same list of
 * names.
 */
#include "desktop/pictures/image_type.h"

#include <array>
#include <cstdint>

#include "desktop/pictures/decode.h"

namespace plovern_lib::pictures {

namespace {

// image_type_of_bytes picks from this list by position, so the order must match its switch.
constexpr std::array<std::string_view, 4> image_types = {"image/jpeg", "image/png", "image/gif",
                                                         "image/webp"};

bool white(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::optional<std::string> sniff_image_type(std::string_view declared) {
  // Without a ";" find gives npos and substr keeps the whole text. " Image/PNG ; q=1" ends up as
  // "image/png".
  std::string_view type = declared.substr(0, declared.find(';'));
  while (!type.empty() && white(type.front())) type.remove_prefix(1);
  while (!type.empty() && white(type.back())) type.remove_suffix(1);
  std::string lower(type);
  for (auto& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (auto known : image_types)
    if (lower == known) return lower;
  return std::nullopt;
}

// Judges the opening bytes only, so a picture cut short later on still gets its type.
std::optional<std::string> image_type_of_bytes(std::string_view bytes) {
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  auto format = sniff_format(raw);
  if (!format) return std::nullopt;
  switch (*format) {
    case Format::jpeg:
      return std::string(image_types[0]);
    case Format::png:
      return std::string(image_types[1]);
    case Format::gif:
      return std::string(image_types[2]);
    case Format::webp:
      return std::string(image_types[3]);
  }
  return std::nullopt;
}

}  // namespace plovern_lib::pictures
