#pragma once

// The stored names of the agent's model and effort, as earlier versions kept
// them in the local settings table, turned back into settings.

#include <expected>

#include "settings/column.h"
#include "settings/model.h"

namespace plovern_core::settings {

// The whole text, byte for byte: no case folding, trimming or alias.
std::expected<Model, column::ConversionFailure> model_from_str(const column::Value& value);
std::expected<Effort, column::ConversionFailure> effort_from_str(const column::Value& value);

}  // namespace plovern_core::settings
