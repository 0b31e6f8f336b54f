// Arbitrary bytes as the server's answers to a move (the start, a rows
// request, a check): every input gives a record or a message, never a crash,
// and a record read writes and reads back equal.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "desktop/backup/wire.h"
#include "json/record.h"

namespace {
template <class T>
void check(std::string_view text) {
  auto read = plovern_core::json::from_text<T>(text);
  if (!read) return;
  auto again = plovern_core::json::from_text<T>(plovern_core::json::to_text(*read));
  if (!again || !(*again == *read)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::backup;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  check<Import>(text);
  check<Landing>(text);
  check<Missing>(text);
  return 0;
}
