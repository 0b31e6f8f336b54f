#pragma once

#include "json/describe.h"

namespace plovern_core::proposals {

// What Claude suggests doing with a lead's post beside the reaction it always
// suggests: nothing more, a repost, or a comment.
enum class Action { none, repost, comment };

}  // namespace plovern_core::proposals

namespace plovern_core::json {
template <>
inline constexpr auto description<proposals::Action> = enumeration<proposals::Action>(
    "plovern_core::proposals::Action", value(proposals::Action::none, "none"),
    value(proposals::Action::repost, "repost"), value(proposals::Action::comment, "comment"));
PLOVERN_JSON_CODEC_DECLARE(proposals::Action);
}  // namespace plovern_core::json
