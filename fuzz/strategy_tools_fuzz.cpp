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
#include "json/record.h"

namespace {
namespace json = plovern_core::json;
using namespace plovern_lib::mcp::strategy;

template <class T>
void check(std::string_view text) {
  const auto first = json::from_text<T>(text);
  if (!first) {
    if (first.error().empty()) std::abort();
    return;
  }
  const std::string written = json::to_text(*first);
  const auto again = json::from_text<T>(written);
  const auto parsed = json::from_value<T>(json::to_json(*first));
  if (!again || !(*again == *first) || !parsed || !(*parsed == *first)) {
    std::fprintf(stderr, "written record does not read back equal:\n%s\n", written.c_str());
    std::abort();
  }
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
