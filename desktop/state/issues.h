#pragma once

// The organisation's issue labels.

#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "issues/label.h"
#include "json/json.h"

namespace plovern_lib {

class AppState;

namespace state {

using plovern_core::issues::IssueLabel;

Result<std::vector<IssueLabel>> fetch_issue_labels(AppState& state, std::stop_token stop = {});
// The name goes as given: the server keeps the labels' rules.
Result<IssueLabel> create_issue_label(AppState& state, std::string_view name, std::stop_token stop = {});
Result<IssueLabel> change_issue_label_name(AppState& state, std::string_view label_id, std::string_view name,
                                           std::stop_token stop = {});
// Tells the window of the labels and the issues that had it.
Result<bool> delete_issue_label(AppState& state, std::string_view label_id, std::stop_token stop = {});

// A JSON array of labels, in its order (an issue's `labels` as well).
std::expected<std::vector<IssueLabel>, std::string> read_issue_label_list(const plovern_core::json::Json& value);

}  // namespace state
}  // namespace plovern_lib
