#include "desktop/platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace plovern_lib::platform {

void random_bytes(unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::getrandom(out + got, n - got, 0);
    if (r < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    got += static_cast<std::size_t>(r);
  }
}

std::array<unsigned char, 16> random_uuid_bytes() {
  std::array<unsigned char, 16> bytes;
  random_bytes(bytes.data(), bytes.size());
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

std::string random_uuid() {
  static constexpr char hex[] = "0123456789abcdef";
  const auto bytes = random_uuid_bytes();
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += hex[bytes[i] >> 4];
    out += hex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace plovern_lib::platform
