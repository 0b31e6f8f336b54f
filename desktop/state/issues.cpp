#include "desktop/state/issues.h"

#include "desktop/remote/issues.h"
#include "desktop/state/work_items.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace issues = remote::issues;
namespace json = plovern_core::json;
using cloud::Method;
using json::Json;

namespace {

constexpr Missing no_label{"no such label"};

Result<IssueLabel> send_label(AppState& state, const std::optional<std::string>& path, Missing wording,
                              Method method, std::string_view name, std::stop_token stop) {
  return call_at(state, path, wording, {Topic::issue_labels},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return issues::request_issue_label(session, method, at, Json{{"name", std::string(name)}}, stop);
                 });
}

}  // namespace

Result<std::vector<IssueLabel>> fetch_issue_labels(AppState& state, std::stop_token stop) {
  auto labels = call_at(state, std::string("/issue-labels"), {no_label.missing, false}, {},
                        [&](const cloud::OrgSession& session, std::string_view at) {
                          return cloud::request_org_json<issues::Labels>(session, Method::get, at, std::nullopt, stop);
                        });
  if (!labels) return std::unexpected(std::move(labels.error()));
  return std::move(labels->labels);
}

Result<IssueLabel> create_issue_label(AppState& state, std::string_view name, std::stop_token stop) {
  return send_label(state, std::string("/issue-labels"), {no_label.missing, false}, Method::post, name, stop);
}

Result<IssueLabel> change_issue_label_name(AppState& state, std::string_view label_id, std::string_view name,
                                           std::stop_token stop) {
  return send_label(state, issues::issue_label_path(label_id), no_label, Method::put, name, stop);
}

Result<bool> delete_issue_label(AppState& state, std::string_view label_id, std::stop_token stop) {
  return remove_at(state, issues::issue_label_path(label_id), {Topic::issue_labels, Topic::issues}, stop);
}

std::expected<std::vector<IssueLabel>, std::string> read_issue_label_list(const Json& value) {
  return json::from_value<std::vector<IssueLabel>>(value);
}

}  // namespace plovern_lib::state
