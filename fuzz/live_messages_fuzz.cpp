// The texts the change feed reads from the server: topic lists after
// "changed:" and live messages after "live:" (written back when they read).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "desktop/cloud/live.h"
#include "desktop/cloud/topics.h"

using namespace plovern_lib::cloud;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto topics = read_topics(text);
  if (topics.empty()) __builtin_trap();
  if (auto told = read_told(text)) {
    // What reads must write back and read again to the same message.
    const std::string again = write_told(*told);
    auto reread = read_told(again);
    if (!reread || write_told(*reread) != again) __builtin_trap();
  }
  return 0;
}
