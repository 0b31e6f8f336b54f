// The window's issues, their comment threads and the org's issue labels:
// the operations the issue tools await too.

#include "desktop/state/issues.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {

namespace issues = remote::issues;

// The window reads 50 issues or threads at a time.
constexpr std::uint32_t window_issue_page = 50;

// Takes the two arguments the page sends, filter and from, and adds the page size itself, so the
// page has no way to ask for a longer page.
Result<state::IssuePage> window_issues(AppState& s, const issues::IssueFilter& filter,
                                       const std::optional<std::string>& from, std::stop_token stop) {
  return state::fetch_issue_page(s, filter, from, window_issue_page, stop);
}

// key names the issue whose threads are read and from continues that list: key 42 with from "c 1"
// asks for /issues/42/comments?from=c%201&limit=50.
Result<state::IssueCommentPage> window_issue_comments(AppState& s, std::string_view key,
                                                      const std::optional<std::string>& from, std::stop_token stop) {
  return state::fetch_issue_comments(s, key, from, window_issue_page, stop);
}

// Issues go by key, comments and labels by id, and the page has to send the argument under that
// very name. Keys are read from left to right and the first bad one ends the call, so update_issue
// with neither a key nor a usable change complains of key.
constexpr Command issues_rows[] = {
    command<&window_issues>("issues", "filter", "from"),
    command<&state::fetch_issue>("issue", "key"),
    command<&state::create_issue>("add_issue", "issue"),
    command<&state::change_issue>("update_issue", "key", "change"),
    command<&state::delete_issue>("remove_issue", "key"),
    command<&window_issue_comments>("issue_comments", "key", "from"),
    command<&state::create_issue_comment>("comment_on_issue", "key", "body", "replyTo"),
    command<&state::change_issue_comment>("edit_issue_comment", "id", "body"),
    command<&state::delete_issue_comment>("remove_issue_comment", "id"),
    command<&state::fetch_issue_labels>("issue_labels"),
    command<&state::create_issue_label>("add_issue_label", "name"),
    command<&state::change_issue_label_name>("rename_issue_label", "id", "name"),
    command<&state::delete_issue_label>("remove_issue_label", "id"),
};

}  // namespace

Table issues_commands() {
  return issues_rows;
}

}  // namespace plovern_lib::commands
