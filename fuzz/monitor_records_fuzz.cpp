// Arbitrary bytes as the cloud server's answers about runs and scrapes (one
// run, one scrape, a page of either): every input gives a record or a
// message, never a crash, and a record read writes and reads back equal.
#include <cstdint>
#include <string_view>

#include "desktop/models/runs.h"
#include "desktop/models/scrapes.h"
#include "fuzz/round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace plovern_lib::models;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  plovern_fuzz::check_round_trip<runs::Run>(text);
  plovern_fuzz::check_round_trip<runs::RunPage>(text);
  plovern_fuzz::check_round_trip<scrapes::Scrape>(text);
  plovern_fuzz::check_round_trip<scrapes::ScrapePage>(text);
  return 0;
}
