// Reads the cloud's answers of the review feed and its engagements, and the
// records the tools take (by hand, a shown reply, a notification), from
// arbitrary text. The first byte picks the record; whatever reads must write,
// and read back from the written text and from the written value equal to
// itself.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "desktop/models/activities.h"
#include "desktop/remote/engagements.h"
#include "desktop/remote/review.h"
#include "desktop/state/engaged.h"
#include "desktop/state/notified.h"
#include "desktop/state/review.h"
#include "engagements/by_hand.h"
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
  switch (data[0] % 11) {
    case 0:
      check<remote::Cards>(text);
      break;
    case 1:
      check<remote::Acted>(text);
      break;
    case 2:
      check<remote::ReviewCards>(text);
      break;
    case 3:
      check<models::activities::ImportanceCounts>(text);
      break;
    case 4:
      check<models::activities::FeedPage>(text);
      break;
    case 5:
      check<remote::Engagements>(text);
      break;
    case 6:
      check<plovern_core::engagements::ByHand>(text);
      break;
    case 7:
      check<state::ToReview>(text);
      break;
    case 8:
      check<state::Responses>(text);
      break;
    case 9:
      check<state::ShownReply>(text);
      break;
    default:
      check<state::Notified>(text);
      break;
  }
  return 0;
}
