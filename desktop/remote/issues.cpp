/*
 * Builds the paths for issues, their comments and labels, sends the requests, and reads the
 * answers into typed records. A path made from an id or key may be none, so the caller checks it
 * before passing it to a request function. Request failures come back as `CloudError` with nothing
 * worded or forgotten here, which leaves both to the caller. The status and priority readers stand
 * apart: they send nothing and decode JSON the caller already holds.
 */
#include "desktop/remote/issues.h"

#include "desktop/cloud/requests.h"
#include "desktop/result.h"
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
  // The caller picks the method, so one function serves every label call that answers with a
  // single label; `body` is none where the call sends nothing.
  return cloud::request_org_json<IssueLabel>(session, method, path, std::move(body), stop);
}

Result<std::vector<Status>> read_issue_statuses(const json::Json& value) {
  // Gives the whole list or an error, never the part that could be read.
  return json::from_value<std::vector<Status>>(value);
}

Result<std::vector<Priority>> read_issue_priorities(const json::Json& value) {
  return json::from_value<std::vector<Priority>>(value);
}

std::optional<std::string> issue_label_path(std::string_view id) {
  return cloud::PathBuilder().word("issue-labels").id(id).build();
}

std::expected<Issue, CloudError> request_issue(const cloud::OrgSession& session, cloud::Method method,
                                               std::string_view path, std::optional<json::Json> body,
                                               std::stop_token stop) {
  return cloud::request_org_json<Issue>(session, method, path, std::move(body), stop);
}

std::expected<IssuePage, CloudError> request_issue_page(const cloud::OrgSession& session, std::string_view path,
                                                        std::stop_token stop) {
  // The path must already carry its query, as `issue_page_path` builds it, because nothing is
  // added here.
  return cloud::request_org_json<IssuePage>(session, cloud::Method::get, path, std::nullopt, stop);
}

// Unlike its neighbours this takes a plain `Json`, not an optional one, so it is for calls that
// send a body, such as the one `new_comment_body` makes.
std::expected<IssueComment, CloudError> request_issue_comment(const cloud::OrgSession& session,
                                                              cloud::Method method, std::string_view path,
                                                              json::Json body, std::stop_token stop) {
  return cloud::request_org_json<IssueComment>(session, method, path, std::move(body), stop);
}

std::expected<IssueCommentPage, CloudError> request_issue_comment_page(const cloud::OrgSession& session,
                                                                       std::string_view path, std::stop_token stop) {
  return cloud::request_org_json<IssueCommentPage>(session, cloud::Method::get, path, std::nullopt, stop);
}

std::string issue_page_path(const IssueFilter& filter, const std::optional<std::string>& from, std::uint32_t limit) {
  // With no id among its segments this path cannot fail, hence a plain string. Nothing is
  // remembered between pages: the filter is written out each time beside `from`, so a caller going
  // on to the next page passes the same filter again.
  return cloud::build_query_string("/issues", {{"status", joined_words(filter.statuses)},
                                               {"priority", joined_words(filter.priorities)},
                                               {"assignee", filter.assignee},
                                               {"label", filter.label},
                                               {"parent", filter.parent},
                                               {"project", filter.project},
                                               {"search", filter.search},
                                               {"from", from},
                                               {"limit", std::to_string(limit)}});
}

std::optional<std::string> issue_path(std::string_view key) {
  // The key goes in as an id, not a word, so one that cannot be a path segment gives none.
  return cloud::PathBuilder().word("issues").id(key).build();
}

std::optional<std::string> issue_comments_path(std::string_view key) {
  return cloud::PathBuilder().word("issues").id(key).word("comments").build();
}

std::optional<std::string> issue_comment_page_path(std::string_view key, const std::optional<std::string>& from,
                                                   std::uint32_t limit) {
  // Key "AB-1" with limit 20 gives `/issues/AB-1/comments?limit=20`; a given `from` comes before
  // the limit.
  return cloud::PathBuilder()
      .word("issues")
      .id(key)
      .word("comments")
      .query("from", from)
      .query("limit", std::to_string(limit))
      .build();
}

std::optional<std::string> issue_comment_path(std::string_view id) {
  // Takes the comment's own id, not the key of the issue it belongs to.
  return cloud::PathBuilder().word("issue-comments").id(id).build();
}

json::Json new_comment_body(std::string_view body, const std::optional<std::string>& reply_to) {
  json::Json out = json::Json::object();
  // Copied into a string, so the body does not depend on the caller's text staying alive.
  out["body"] = std::string(body);
  // `replyTo` is written even when there is none: "Hi" alone gives `{"body":"Hi","replyTo":null}`.
  // Both arms are made `Json` because a string and `nullptr` share no type that could hold the
  // null.
  out["replyTo"] = reply_to ? json::Json(*reply_to) : json::Json(nullptr);
  return out;
}

}  // namespace plovern_lib::remote::issues
