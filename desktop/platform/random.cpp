/*
 * Draws bytes from the kernel with getrandom and shapes them into version 4 UUIDs or lower-case
 * hex. Both text makers take their bytes from random_bytes and their digits from append_hex, and
 * each has a matching check that accepts only the form its maker writes. No state is kept between
 * calls.
 */
#include "desktop/platform/random.h"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <vector>

namespace plovern_lib::platform {

namespace {
void append_hex(std::string& out, unsigned char byte) {
  constexpr char digits[] = "0123456789abcdef";
  out += digits[byte >> 4];
  out += digits[byte & 0x0F];
}
bool is_lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}
}  // namespace

void random_bytes(unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    // getrandom may return fewer bytes than asked, so each pass asks for the rest; an n of 0 makes
    // no call.
    const ssize_t r = ::getrandom(out + got, n - got, 0);
    if (r < 0) {
      // A signal can interrupt the call before it yields a byte, which is no failure.
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    got += static_cast<std::size_t>(r);
  }
}

std::array<unsigned char, 16> random_uuid_bytes() {
  std::array<unsigned char, 16> bytes;
  random_bytes(bytes.data(), bytes.size());
  // The high half becomes the version: 0xAB turns into 0x4B.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  // The top two bits become 10, so 0xFF turns into 0xBF and the first digit is 8, 9, a or b.
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

std::string random_uuid() {
  const auto bytes = random_uuid_bytes();
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Four bytes make eight digits, so these hyphens land at text positions 8, 13, 18 and 23.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    append_hex(out, bytes[i]);
  }
  return out;
}

bool is_random_uuid_text(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !is_lower_hex(text[i])) return false;
  }
  // The version and variant random_uuid_bytes sets.
  return text[14] == '4' && std::string_view("89ab").find(text[19]) != std::string_view::npos;
}

std::string random_hex(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  random_bytes(random.data(), random.size());
  std::string out;
  out.reserve(2 * bytes);
  for (unsigned char b : random) append_hex(out, b);
  return out;
}

bool is_random_hex_text(std::string_view text, std::size_t bytes) {
  return text.size() == 2 * bytes && std::all_of(text.begin(), text.end(), is_lower_hex);
}

}  // namespace plovern_lib::platform
