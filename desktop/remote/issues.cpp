#include "desktop/remote/issues.h"

#include "desktop/cloud/requests.h"
#include "json/record.h"

PLOVERN_JSON_CODEC(plovern_lib::remote::issues::Labels);
PLOVERN_JSON_CODEC(plovern_lib::remote::issues::NewIssue);
PLOVERN_JSON_CODEC(plovern_lib::remote::issues::IssueChange);
PLOVERN_JSON_CODEC(plovern_lib::remote::issues::IssueFilter);

namespace plovern_lib::remote::issues {

namespace json = plovern_core::json;
using cloud::CloudError;

std::expected<IssueLabel, CloudError> request_issue_label(const cloud::OrgSession& session, cloud::Method method,
                                                          std::string_view path, std::optional<json::Json> body,
                                                          std::stop_token stop) {
  return cloud::request_org_json<IssueLabel>(session, method, path, std::move(body), stop);
}

std::expected<std::vector<Status>, std::string> read_issue_statuses(const json::Json& value) {
  return json::from_value<std::vector<Status>>(value);
}

std::expected<std::vector<Priority>, std::string> read_issue_priorities(const json::Json& value) {
  return json::from_value<std::vector<Priority>>(value);
}

std::optional<std::string> issue_label_path(std::string_view id) {
  return cloud::PathBuilder().word("issue-labels").id(id).build();
}

}  // namespace plovern_lib::remote::issues
