// Reads the cloud's answer to a bulk request and the argument records of the
// bulk, schedule, run and settings tools from arbitrary text. The first byte
// picks the record; whatever reads must write, and read back from the written
// text and from the written value equal to itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/mcp/bulk.h"
#include "desktop/mcp/run_tools.h"
#include "desktop/mcp/schedules.h"
#include "desktop/mcp/settings.h"
#include "desktop/remote/bulk.h"
#include "fuzz/read_back.h"
#include "json/json.h"

namespace {
namespace json = plovern_core::json;
using namespace plovern_lib;

template <class T>
void check(std::string_view text) {
  plovern_fuzz::check_read_back<T>(text);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 10) {
    case 0:
      check<remote::UpdatedIds>(text);
      break;
    case 1:
      check<mcp::ActivitiesArgs>(text);
      break;
    case 2:
      check<mcp::ScheduleActivitiesArgs>(text);
      break;
    case 3:
      check<mcp::SchedulesBulkArgs>(text);
      break;
    case 4:
      check<mcp::ProposalsBulkArgs>(text);
      break;
    case 5:
      check<mcp::SchedulesArgs>(text);
      break;
    case 6:
      check<mcp::RunChecksArgs>(text);
      break;
    case 7:
      check<mcp::DailyLimitArgs>(text);
      break;
    case 8:
      check<mcp::TokenArgs>(text);
      break;
    default:
      check<mcp::LinkedinConnections>(text);
      break;
  }
  return 0;
}
