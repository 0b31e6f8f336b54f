#pragma once

// The strategy operations that read another member's work.

#include <stop_token>
#include <string_view>

#include "desktop/remote/strategy.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

// A member's published strategy; an id the org does not have answers "No
// member of this org has that id.".
Result<remote::OwnStrategy> member_strategy(AppState& state, std::string_view member_id,
                                            std::stop_token stop = {});

}  // namespace plovern_lib::state
