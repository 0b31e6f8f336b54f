#pragma once

#include <expected>
#include <string>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_core::issues {
namespace priority {
// Pages rank them urgent, high, medium, low, none; `none` comes first here.
enum class Priority { none, urgent, high, medium, low };
}  // namespace priority
using priority::Priority;

std::expected<Priority, std::string> deserialize_issue_priority(const json::Json& value);

}  // namespace plovern_core::issues

namespace plovern_core::json {
template <>
inline constexpr auto description<issues::Priority> = enumeration<issues::Priority>(
    "plovern_core::issues::priority::Priority", value(issues::Priority::none, "none"),
    value(issues::Priority::urgent, "urgent"), value(issues::Priority::high, "high"),
    value(issues::Priority::medium, "medium"), value(issues::Priority::low, "low"));
PLOVERN_JSON_CODEC_DECLARE(issues::Priority);
}  // namespace plovern_core::json
