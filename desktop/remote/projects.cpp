/*
 * Sends project requests and builds their paths, and holds the codecs of the two argument records.
 * Sending and taking the answer are separate steps: request_project keeps the CloudError, so a
 * caller can look at its kind before take_project_answer turns it into a sentence. A page is asked
 * for likewise, path first and request second.
 */
#include "desktop/remote/projects.h"

#include "desktop/cloud/requests.h"
#include "desktop/remote/issues.h"
#include "desktop/remote/worded.h"
#include "json/record.h"

// These two complete the codecs declared in the header and stand outside the namespace, hence the
// full names.
PLOVERN_JSON_CODEC(plovern_lib::remote::projects::NewProject);
PLOVERN_JSON_CODEC(plovern_lib::remote::projects::ProjectChange);

namespace plovern_lib::remote::projects {

namespace json = plovern_core::json;
using cloud::CloudError;

std::expected<Project, CloudError> request_project(const cloud::OrgSession& session, cloud::Method method,
                                                   std::string_view path, std::optional<json::Json> body,
                                                   std::stop_token stop) {
  return cloud::request_org_json<Project>(session, method, path, std::move(body), stop);
}

// Call this last, since the kind of error can no longer be read from the Result.
Result<Project> take_project_answer(const cloud::OrgSession& session, std::expected<Project, CloudError> outcome) {
  return take_answer(session, std::move(outcome));
}

// Writes into the caller's object and replaces a status already there; the word comes from the
// codec, so it matches what is read back.
void serialize_project_status_field(json::Json& object, ProjectStatus status) {
  object["status"] = json::to_json(status);
}

void serialize_priority_field(json::Json& object, Priority priority) {
  object["priority"] = json::to_json(priority);
}

std::optional<std::string> project_path(std::string_view id) {
  return cloud::PathBuilder().word("projects").id(id).build();
}

// The limit is written as given, not clamped here. Without a from, one status "planned" and a
// limit of 50 give "/projects?status=planned&limit=50".
std::string project_page_path(const std::vector<ProjectStatus>& statuses, const std::optional<std::string>& from,
                              std::uint32_t limit) {
  return cloud::build_query_string("/projects", {{"status", issues::joined_words(statuses)}, {"from", from}, {"limit", std::to_string(limit)}});
}

std::expected<plovern_core::issues::ProjectPage, CloudError> request_project_page(const cloud::OrgSession& session,
                                                                                  std::string_view path,
                                                                                  std::stop_token stop) {
  return cloud::request_org_json<plovern_core::issues::ProjectPage>(session, cloud::Method::get, path, std::nullopt,
                                                                    stop);
}

}  // namespace plovern_lib::remote::projects
