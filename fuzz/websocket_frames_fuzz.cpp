// The change feed's readers of what the server sends: the upgrade answer's
// head and the frames after it, fed in pieces as a socket would hand them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "desktop/cloud/websocket.h"

using namespace plovern_lib::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.empty()) return 0;
  // The first byte chooses the piece size, so reassembly is exercised.
  const std::size_t piece = 1 + static_cast<std::uint8_t>(bytes[0]) % 64;
  bytes.remove_prefix(1);

  if (auto head = ws::parse_response_head(bytes); head && *head) {
    (void)ws::check_upgrade(**head, "dGhlIHNhbXBsZSBub25jZQ==");
    bytes.remove_prefix((*head)->length);
  }

  ws::FrameReader reader(1 << 16);
  while (!bytes.empty()) {
    const auto n = std::min(piece, bytes.size());
    reader.feed(bytes.substr(0, n));
    bytes.remove_prefix(n);
    while (true) {
      auto message = reader.next();
      if (!message || !*message) break;
    }
  }
  return 0;
}
