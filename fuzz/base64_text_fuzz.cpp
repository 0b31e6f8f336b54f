// The strict base64 decoder on arbitrary text, as images and files sent with
// a chat message bring it: it must agree with libsodium's decoder wherever
// every byte is ASCII (libsodium reads some bytes over 0x7f as letters), its
// measure must match what it decodes, and a decoded text must be the
// encoding of its bytes.

#include <sodium.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "desktop/platform/base64.h"
#include "fuzz/read_back.h"

namespace {

std::optional<std::string> decoded_by_libsodium(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return std::nullopt;
  out.resize(length);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto decoded = platform::decode_base64(text);
  const auto measured = platform::decoded_base64_size(text);
  if (measured != (decoded ? std::optional(decoded->size()) : std::nullopt))
    plovern_fuzz::fault("the measure differs from the decoding", std::string(text));
  if (decoded && platform::encode_base64(*decoded) != text)
    plovern_fuzz::fault("a decoded text is not the encoding of its bytes", std::string(text));
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii && decoded != decoded_by_libsodium(text))
    plovern_fuzz::fault("libsodium decodes it otherwise", std::string(text));
  return 0;
}
