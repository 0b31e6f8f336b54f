// Arbitrary bytes as the server's answers to a move (the start, a rows
// request, a check): every input gives a record or a message, never a crash,
// and a record read writes and reads back equal.
#include <cstdint>
#include <string_view>

#include "desktop/backup/wire.h"
#include "fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::backup;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  plovern_fuzz::check_round_trip<Import>(text);
  plovern_fuzz::check_round_trip<Landing>(text);
  plovern_fuzz::check_round_trip<Missing>(text);
  return 0;
}
