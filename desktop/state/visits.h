#pragma once

// Recording the pages the member's account loaded.

#include <cstdint>
#include <stop_token>
#include <vector>

#include "desktop/remote/visits.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;

namespace state {

using remote::visits::SentVisit;

// Posts the visits in requests of at most 100, one after another; the total
// of new visits. Tells "visits" once when it is above 0.
Result<std::uint64_t> send_visits(AppState& state, const std::vector<SentVisit>& visits,
                                  std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
