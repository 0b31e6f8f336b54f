#include "desktop/platform/base64.h"

#include <sodium.h>

#include <array>
#include <cstdint>

namespace plovern_lib::platform {

namespace {

constexpr std::uint8_t not_base64 = 0x80;

// 0..63 for each character of the standard alphabet, not_base64 for every
// other byte.
constexpr std::array<std::uint8_t, 256> base64_values = [] {
  std::array<std::uint8_t, 256> values{};
  values.fill(not_base64);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    values[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return values;
}();

std::uint8_t value_of(char c) {
  return base64_values[static_cast<unsigned char>(c)];
}

// The characters before the padding, when the padding is the one their
// count asks for (none after whole groups of four, "==" after two more, "="
// after three) and the bits the last character carries past the last byte
// are zero; only the alphabet's characters are left to check.
std::optional<std::string_view> unpadded(std::string_view text) {
  std::size_t length = text.size();
  std::size_t padding = 0;
  while (padding < 2 && length > 0 && text[length - 1] == '=') {
    --length;
    ++padding;
  }
  const std::size_t rest = length % 4;
  static constexpr std::size_t padding_for[] = {0, 3, 2, 1};  // 3: no padding fits
  if (padding_for[rest] != padding) return std::nullopt;
  if (rest == 2 && (value_of(text[length - 1]) & 0x0f) != 0) return std::nullopt;
  if (rest == 3 && (value_of(text[length - 1]) & 0x03) != 0) return std::nullopt;
  return text.substr(0, length);
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating NUL
  return out;
}

std::optional<std::string> decode_base64(std::string_view text) {
  const auto data = unpadded(text);
  if (!data) return std::nullopt;
  const std::size_t whole = data->size() / 4 * 4;
  std::string out(data->size() / 4 * 3 + (data->size() % 4 == 0 ? 0 : data->size() % 4 - 1), '\0');
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  const char* from = data->data();
  std::uint8_t seen = 0;  // every value's bits, or-ed: not_base64 once any was not
  for (std::size_t at = 0; at < whole; at += 4, to += 3) {
    const std::uint8_t a = value_of(from[at]), b = value_of(from[at + 1]), c = value_of(from[at + 2]),
                       d = value_of(from[at + 3]);
    seen |= a | b | c | d;
    const std::uint32_t bits = std::uint32_t{a} << 18 | std::uint32_t{b} << 12 | std::uint32_t{c} << 6 | d;
    to[0] = static_cast<unsigned char>(bits >> 16);
    to[1] = static_cast<unsigned char>(bits >> 8);
    to[2] = static_cast<unsigned char>(bits);
  }
  std::uint32_t bits = 0;
  for (std::size_t at = whole; at < data->size(); ++at) {
    const std::uint8_t v = value_of(from[at]);
    seen |= v;
    bits = bits << 6 | v;
  }
  if ((seen & not_base64) != 0) return std::nullopt;
  if (data->size() % 4 == 3) {
    to[0] = static_cast<unsigned char>(bits >> 10);
    to[1] = static_cast<unsigned char>(bits >> 2);
  } else if (data->size() % 4 == 2) {
    to[0] = static_cast<unsigned char>(bits >> 4);
  }
  return out;
}

std::optional<std::size_t> decoded_base64_size(std::string_view text) {
  const auto data = unpadded(text);
  if (!data) return std::nullopt;
  std::uint8_t seen = 0;
  for (const char c : *data) seen |= value_of(c);
  if ((seen & not_base64) != 0) return std::nullopt;
  return data->size() / 4 * 3 + (data->size() % 4 == 0 ? 0 : data->size() % 4 - 1);
}

}  // namespace plovern_lib::platform
