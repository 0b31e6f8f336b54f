#pragma once

// The strategy operations that read the published strategies: the
// organisation's, the signed-in member's own and another member's.

#include <stop_token>
#include <string_view>

#include "desktop/remote/strategy.h"
#include "desktop/result.h"

namespace plovern_lib {
class AppState;
}

namespace plovern_lib::state {

// The organisation's published strategy (an empty one, never published).
Result<remote::OrgStrategy> load_org_strategy(AppState& state, std::stop_token stop = {});
// The signed-in member's own published strategy.
Result<remote::OwnStrategy> load_own_strategy(AppState& state, std::stop_token stop = {});
// A member's published strategy; an id the org does not have answers "No
// member of this org has that id.".
Result<remote::OwnStrategy> member_strategy(AppState& state, std::string_view member_id,
                                            std::stop_token stop = {});

}  // namespace plovern_lib::state
