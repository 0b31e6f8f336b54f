#pragma once

#include "json/describe.h"

namespace plovern_core::stages::mark {

// A mark a member sets on a lead: the first message was sent, or the lead
// became a customer.
enum class Mark { messaged, converted };

}  // namespace plovern_core::stages::mark

namespace plovern_core::json {
template <>
inline constexpr auto description<stages::mark::Mark> =
    enumeration<stages::mark::Mark>("plovern_core::stages::mark::Mark", value(stages::mark::Mark::messaged, "messaged"),
                                    value(stages::mark::Mark::converted, "converted"));
PLOVERN_JSON_CODEC_DECLARE(stages::mark::Mark);
}  // namespace plovern_core::json
