// Arbitrary text through the readers of the strategy tools' argument records.
// The first byte picks the record; a record or a message, never a crash, and
// whatever reads writes and reads back equal to itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/mcp/strategy.h"
#include "desktop/state/drafting_codec.h"
#include "fuzz/read_back.h"
#include "json/record.h"

namespace {
namespace json = plovern_core::json;
using namespace plovern_lib::mcp::strategy;

// A refusal always says why; what reads must read back.
template <class T>
void check(std::string_view text) {
  const auto first = json::from_text<T>(text);
  if (!first && first.error().empty()) std::abort();
  plovern_fuzz::check_read_back_of(first);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 9) {
    case 0:
      check<BriefArgs>(text);
      break;
    case 1:
      check<CheckTextArgs>(text);
      break;
    case 2:
      check<VersionsArgs>(text);
      break;
    case 3:
      check<VersionArgs>(text);
      break;
    case 4:
      check<MemberStrategyArgs>(text);
      break;
    case 5:
      check<SetOrgItemArgs>(text);
      break;
    case 6:
      check<SetMemberItemArgs>(text);
      break;
    case 7:
      check<RemoveOrgItemArgs>(text);
      break;
    default:
      check<RemoveMemberItemArgs>(text);
      break;
  }
  return 0;
}
