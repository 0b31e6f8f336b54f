// Reads the server's answers the proposal writer takes (the lease, the lead's
// feed and past proposals) from arbitrary text. The first byte picks the
// record; whatever reads must write and read back equal to itself.

#include <cstdint>
#include <string_view>

#include "desktop/models/past.h"
#include "desktop/writer/write.h"
#include "fuzz/read_back.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      plovern_fuzz::check_read_back<plovern_lib::writer::Leased>(text);
      break;
    case 1:
      plovern_fuzz::check_read_back<plovern_lib::models::activities::FeedPage>(text);
      break;
    default:
      plovern_fuzz::check_read_back<plovern_lib::models::past::PastList>(text);
      break;
  }
  return 0;
}
