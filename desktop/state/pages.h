#pragma once

// The page store: the pages sent with the latest chat messages, in memory only.

#include <memory>
#include <string>

#include "desktop/result.h"
#include "desktop/state/app_state.h"

namespace plovern_lib::state {

// Keeps a sent page under a new id, dropping the oldest beyond ten.
std::shared_ptr<const page::KeptPage> keep_page(AppState& state, page::Page page);

// The kept page whose id is exactly `page_id`, or the sentence that it is gone.
Result<std::shared_ptr<const page::KeptPage>> find_page(AppState& state, const std::string& page_id);

}  // namespace plovern_lib::state
