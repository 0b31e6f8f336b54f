#pragma once

#include "json/describe.h"

namespace plovern_core::stages::stage {

// Where a lead stands in the cycle from the owner's first comment to a
// customer; the server decides it by the organisation's stage rule.
enum class Stage { new_, warming, warm, invited, connected, messaged, converted, cold, abandoned };

}  // namespace plovern_core::stages::stage

namespace plovern_core::json {
template <>
inline constexpr auto description<stages::stage::Stage> = enumeration<stages::stage::Stage>(
    "plovern_core::stages::stage::Stage", value(stages::stage::Stage::new_, "new"),
    value(stages::stage::Stage::warming, "warming"), value(stages::stage::Stage::warm, "warm"),
    value(stages::stage::Stage::invited, "invited"), value(stages::stage::Stage::connected, "connected"),
    value(stages::stage::Stage::messaged, "messaged"), value(stages::stage::Stage::converted, "converted"),
    value(stages::stage::Stage::cold, "cold"), value(stages::stage::Stage::abandoned, "abandoned"));
PLOVERN_JSON_CODEC_DECLARE(stages::stage::Stage);
}  // namespace plovern_core::json
