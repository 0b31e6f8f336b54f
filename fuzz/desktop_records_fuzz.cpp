// Reads the desktop's records of the review feed from arbitrary text, as the
// cloud's answers and the tools' arguments reach them. The first byte picks
// the record; whatever reads must write, and read back from the written text
// and from the written value equal to itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/mcp/recorded.h"
#include "desktop/models/activities.h"
#include "desktop/models/activity_card.h"
#include "desktop/models/engagements.h"
#include "desktop/models/proposals/proposal.h"
#include "desktop/models/responses.h"
#include "desktop/models/schedules.h"
#include "desktop/state/notified.h"
#include "fuzz/read_back.h"
#include "json/json.h"

namespace {
namespace json = plovern_core::json;
using namespace plovern_lib;

template <class T>
void check(std::string_view text) {
  plovern_fuzz::check_read_back_of(json::from_text<T>(text));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 12) {
    case 0:
      check<models::activities::Activity>(text);
      break;
    case 1:
      check<models::activities::Activities>(text);
      break;
    case 2:
      check<models::activities::Target>(text);
      break;
    case 3:
      check<models::activities::Counted>(text);
      break;
    case 4:
      check<models::responses::Response>(text);
      break;
    case 5:
      check<models::responses::Person>(text);
      break;
    case 6:
      check<state::Notified>(text);
      break;
    case 7:
      check<models::engagements::Engagement>(text);
      break;
    case 8:
      check<models::schedules::Schedule>(text);
      break;
    case 9:
      plovern_fuzz::check_read_back_of(models::proposals::proposal::read_proposal(text));
      break;
    case 10:
      check<models::activities::ActivityCard>(text);
      break;
    default:
      check<mcp::Recorded>(text);
      break;
  }
  return 0;
}
