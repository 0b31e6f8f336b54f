#pragma once

// The organisation's issues, their comment threads and its issue labels.
// An issue is named by its key, its id or its number as text, sent as one
// path segment as named: the server tells the two apart. Its writers hold
// it by its id in the edit gate, a number first resolved to its id.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/remote/issues.h"
#include "desktop/result.h"
#include "edits/edit.h"
#include "issues/comment.h"
#include "issues/issue.h"
#include "issues/label.h"
#include "json/json.h"

namespace plovern_lib {

class AppState;

namespace state {

using plovern_core::issues::Issue;
using plovern_core::issues::IssueComment;
using plovern_core::issues::IssueCommentPage;
using plovern_core::issues::IssueLabel;
using plovern_core::issues::IssuePage;

// Pages hold 1 to 100 issues or threads: a limit outside is brought inside.
Result<IssuePage> fetch_issue_page(AppState& state, const remote::issues::IssueFilter& filter,
                                   const std::optional<std::string>& from, std::uint32_t limit,
                                   std::stop_token stop = {});
Result<Issue> fetch_issue(AppState& state, std::string_view key, std::stop_token stop = {});
// Tells the window of the issues and the ideas.
Result<Issue> create_issue(AppState& state, const remote::issues::NewIssue& issue, std::stop_token stop = {});
// Sends only the parts the change gives (null for one taken off), holding
// the issue as edit_issue does.
Result<Issue> change_issue(AppState& state, std::string_view key, const remote::issues::IssueChange& change,
                           std::stop_token stop = {});
// True when removed, false when the server has no such issue.
Result<bool> delete_issue(AppState& state, std::string_view key, std::stop_token stop = {});

Result<IssueCommentPage> fetch_issue_comments(AppState& state, std::string_view key,
                                              const std::optional<std::string>& from, std::uint32_t limit,
                                              std::stop_token stop = {});
// Opens a thread, or replies in the one `reply_to` opens.
Result<IssueComment> create_issue_comment(AppState& state, std::string_view key, std::string_view body,
                                          const std::optional<std::string>& reply_to, std::stop_token stop = {});
Result<IssueComment> change_issue_comment(AppState& state, std::string_view comment_id, std::string_view body,
                                          std::stop_token stop = {});
Result<bool> delete_issue_comment(AppState& state, std::string_view comment_id, std::stop_token stop = {});

// edit_issue: the description read, edited and written back while this
// process holds the issue (by its id), so two edits never interleave, one
// naming it by number and the other by id included.
Result<plovern_core::edits::Edited> edit_issue_description(AppState& state, std::string_view key,
                                                           const std::vector<plovern_core::edits::Edit>& edits,
                                                           std::stop_token stop = {});

Result<std::vector<IssueLabel>> fetch_issue_labels(AppState& state, std::stop_token stop = {});
// The name goes as given: the server keeps the labels' rules.
Result<IssueLabel> create_issue_label(AppState& state, std::string_view name, std::stop_token stop = {});
Result<IssueLabel> change_issue_label_name(AppState& state, std::string_view label_id, std::string_view name,
                                           std::stop_token stop = {});
// Tells the window of the labels and the issues that had it.
Result<bool> delete_issue_label(AppState& state, std::string_view label_id, std::stop_token stop = {});

// A JSON array of labels, in its order (an issue's `labels` as well).
Result<std::vector<IssueLabel>> read_issue_label_list(const plovern_core::json::Json& value);

}  // namespace state
}  // namespace plovern_lib
