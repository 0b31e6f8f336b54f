// Arbitrary bytes as "cloud.json": every input reads as a marker (anything
// unreadable as needed with no copy), and what it reads writes back to a
// text that reads the same again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/backup/marker.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::backup;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Marker marker = read_move_marker_text(text);
  auto written = move_marker_text(marker);
  if (!written) std::abort();
  if (written->find('\n') != std::string::npos || !written->starts_with("{\"stage\":\"")) std::abort();
  if (!(read_move_marker_text(*written) == marker)) std::abort();
  return 0;
}
