/*
 * Reads one parsed JSON value as a status or priority, or returns the error text, through the
 * general reader; callers need only the enumerations' headers and not json/record.h.
 */
#include "issues/priority.h"
#include "issues/project.h"
#include "issues/status.h"
#include "json/record.h"

namespace plovern_core::issues {

std::expected<Status, std::string> deserialize_issue_status(const json::Json& value) {
  return json::from_value<Status>(value);
}

std::expected<Priority, std::string> deserialize_issue_priority(const json::Json& value) {
  return json::from_value<Priority>(value);
}

namespace project {
std::expected<ProjectStatus, std::string> deserialize_project_status(const json::Json& value) {
  return json::from_value<ProjectStatus>(value);
}
}  // namespace project

}  // namespace plovern_core::issues
