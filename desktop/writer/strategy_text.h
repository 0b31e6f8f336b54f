#pragma once

// The writing brief as the system prompt's strategy sections: plain sentences
// and lists, nothing for what the strategy leaves empty.

#include <vector>

#include "desktop/writer/prompt.h"
#include "strategy/brief.h"

namespace plovern_lib::prompt {

// Empty, or "The strategy" followed by each section that has a body.
std::vector<Section> build_strategy_sections(const plovern_core::strategy::brief::Brief& brief);

}  // namespace plovern_lib::prompt
