#pragma once

// Projects on the cloud server: the one request that answers a project, and
// the argument records with which agents add and change projects.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/connection.h"
#include "desktop/result.h"
#include "issues/priority.h"
#include "issues/project.h"
#include "json/describe.h"
#include "json/json.h"
#include "json/patch.h"

namespace plovern_lib::remote::projects {

using plovern_core::issues::Priority;
using plovern_core::issues::Project;
using plovern_core::issues::ProjectStatus;
using plovern_core::json::Patch;

struct NewProject {
  std::string name;
  std::optional<std::string> summary;
  std::optional<std::string> description;
  std::optional<ProjectStatus> status;
  std::optional<Priority> priority;
  std::optional<std::string> lead_id;
  std::optional<std::string> start_on;
  std::optional<std::string> target_on;
  bool operator==(const NewProject&) const = default;
};

// What changes of a project: a member left out stays; null takes off a
// summary, a description, a lead or a day.
struct ProjectChange {
  std::optional<std::string> name;
  Patch<std::string> summary;
  Patch<std::string> description;
  std::optional<ProjectStatus> status;
  std::optional<Priority> priority;
  Patch<std::string> lead_id;
  Patch<std::string> start_on;
  Patch<std::string> target_on;
  bool operator==(const ProjectChange&) const = default;
};

std::expected<Project, cloud::CloudError> request_project(const cloud::OrgSession& session, cloud::Method method,
                                                          std::string_view path,
                                                          std::optional<plovern_core::json::Json> body = std::nullopt,
                                                          std::stop_token stop = {});
// The project, or the error's sentence (a 401 forgets the session first).
Result<Project> take_project_answer(const cloud::OrgSession& session,
                                    std::expected<Project, cloud::CloudError> outcome);

// Add the key `status` or `priority` with the value's word.
void serialize_project_status_field(plovern_core::json::Json& object, ProjectStatus status);
void serialize_priority_field(plovern_core::json::Json& object, Priority priority);

// "/projects/{id}"; none for an id that cannot be a path segment.
std::optional<std::string> project_path(std::string_view id);
// "/projects?status=..&from=..&limit=..", each pair only with a value; the
// names joined by ",".
std::string project_page_path(const std::vector<ProjectStatus>& statuses, const std::optional<std::string>& from,
                              std::uint32_t limit);
std::expected<plovern_core::issues::ProjectPage, cloud::CloudError> request_project_page(
    const cloud::OrgSession& session, std::string_view path, std::stop_token stop = {});

}  // namespace plovern_lib::remote::projects

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::remote::projects::NewProject> = [] {
  using T = plovern_lib::remote::projects::NewProject;
  return record<T>(
      "plovern_lib::remote::projects::NewProject", closed,
      "A project to add. In JSON: `{ \"name\": \"Hiring series\", \"summary\": \"Five posts on how we hire\",\n"
      "\"status\": \"planned\", \"leadId\": \"<user>\", \"startOn\": \"2026-11-02\", \"targetOn\": \"2026-12-18\" }`.",
      field("name", &T::name, required, "One line, up to 80 characters, unique in the org whatever its case."),
      field("summary", &T::summary, optional, omit_when_absent, "One line on what it is for, up to 255 characters."),
      field("description", &T::description, optional, omit_when_absent,
            "Its brief, in markdown, up to 20,000 characters."),
      field("status", &T::status, optional, omit_when_absent, "Where it stands; planned when not given."),
      field("priority", &T::priority, optional, omit_when_absent, "How urgent it is; none when not given."),
      field("leadId", &T::lead_id, optional, omit_when_absent,
            "The member who leads it (a user id from list_org_members)."),
      field("startOn", &T::start_on, optional, omit_when_absent,
            "When it starts and is meant to end, days (\"2026-11-02\"), the end never before the start."),
      field("targetOn", &T::target_on, optional, omit_when_absent));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::projects::NewProject);

template <>
inline constexpr auto description<plovern_lib::remote::projects::ProjectChange> = [] {
  using T = plovern_lib::remote::projects::ProjectChange;
  return record<T>(
      "plovern_lib::remote::projects::ProjectChange", closed.no_array_form(),
      "What changes of a project: each part given replaces what it had, each left out stays; `null`\n"
      "takes off a summary, a description, a lead or a day.",
      field("name", &T::name, optional, omit_when_absent), field("summary", &T::summary, optional, omit_when_absent),
      // Read so that update_project refuses it with its own sentence.
      field("description", &T::description, optional, omit_when_absent, unlisted),
      field("status", &T::status, optional, omit_when_absent),
      field("priority", &T::priority, optional, omit_when_absent),
      field("leadId", &T::lead_id, optional, omit_when_absent, "The member who leads it from now on; null for no one."),
      field("startOn", &T::start_on, optional, omit_when_absent),
      field("targetOn", &T::target_on, optional, omit_when_absent));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::projects::ProjectChange);
}  // namespace plovern_core::json
