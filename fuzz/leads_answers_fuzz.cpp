// Reads the cloud's answers to the lead changes and reads (added leads, the
// blocklist, giving leads, bulk counts, a lead's cost, a found lead) from
// arbitrary text, and splits arbitrary text as a paste. The first byte picks
// the reader; whatever reads must write and read back equal, and every
// pasted entry must be a non-empty piece of the text holding no separator.

#include <cstdint>
#include <string_view>

#include "desktop/leads/paste.h"
#include "desktop/remote/leads.h"
#include "json/record.h"
#include "read_back.h"
#include "unicode/unicode.h"

using namespace plovern_lib;
using plovern_fuzz::check_read_back;
using plovern_fuzz::fault;

namespace {

void check_paste(std::string_view text) {
  const char* end = text.data() + text.size();
  const char* last = text.data();
  for (auto entry : search::split_pasted_profiles(text)) {
    if (entry.empty()) fault("an empty entry", std::string(text));
    if (entry.data() < last || entry.data() + entry.size() > end) fault("an entry outside the text", std::string(text));
    last = entry.data() + entry.size();
    for (std::size_t at = 0; at < entry.size();) {
      const auto decoded = plovern_core::unicode::decode_at(entry, at);
      if (entry[at] == ',' || (!decoded.ill_formed && plovern_core::unicode::is_white_space(decoded.code_point)))
        fault("a separator inside an entry", std::string(entry));
      at += decoded.size;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  // clang-format off
  switch (data[0] % 8) {
    case 0: check_read_back<remote::leads::LeadsAdded>(text); break;
    case 1: check_read_back<remote::leads::Blacklist>(text); break;
    case 2: check_read_back<remote::leads::Blacklisted>(text); break;
    case 3: check_read_back<remote::leads::Assigned>(text); break;
    case 4: check_read_back<remote::leads::CountObject>(text); break;
    case 5: check_read_back<profile::Cost>(text); break;
    case 6: check_read_back<remote::leads::Found>(text); break;
    default: check_paste(text); break;
  }
  // clang-format on
  return 0;
}
