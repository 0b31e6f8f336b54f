#pragma once

#include <expected>
#include <string>

#include "json/describe.h"
#include "json/json.h"

namespace plovern_core::issues {
namespace status {
// `done` and `canceled` close an issue; the four others are open.
enum class Status { backlog, todo, in_progress, in_review, done, canceled };
}  // namespace status
using status::Status;

// Reads a status from one JSON value (a tool's argument), in the readers' words.
std::expected<Status, std::string> deserialize_issue_status(const json::Json& value);

}  // namespace plovern_core::issues

namespace plovern_core::json {
template <>
inline constexpr auto description<issues::Status> = enumeration<issues::Status>(
    "plovern_core::issues::status::Status", value(issues::Status::backlog, "backlog"),
    value(issues::Status::todo, "todo"), value(issues::Status::in_progress, "in-progress"),
    value(issues::Status::in_review, "in-review"), value(issues::Status::done, "done"),
    value(issues::Status::canceled, "canceled"));
PLOVERN_JSON_CODEC_DECLARE(issues::Status);
}  // namespace plovern_core::json
