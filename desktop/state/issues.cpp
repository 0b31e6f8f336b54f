/*
 * Sends the organisation's issue, comment and label requests to the cloud and answers each as a
 * Result. Single-issue answers pass through request_known_issue, which notes the id behind the
 * issue's number in state.issue_ids. issue_edit_key uses that map to turn a number into an id, so
 * that change_issue and edit_issue_description hold the same key however the issue is named. The
 * key must be found and taken before put_issue runs, since put_issue takes none itself. Writers
 * pass the topics their change touches, readers an empty list.
 */
#include "desktop/state/issues.h"

#include <algorithm>
#include <mutex>
#include <optional>

#include "desktop/remote/issues.h"
#include "desktop/result.h"
#include "desktop/state/description_edit.h"
#include "desktop/state/edit_keys.h"
#include "desktop/state/work_items.h"
#include "json/record.h"
#include "unicode/unicode.h"

namespace plovern_lib::state {

namespace issues = remote::issues;
namespace json = plovern_core::json;
namespace unicode = plovern_core::unicode;
using cloud::Method;
using json::Json;

namespace {

// These give only the wording and leave the second field at its default. Calls that write
// {no_issue.missing, false} reuse the sentence but set that field to false, so a 404 keeps the
// server's own sentence.
constexpr Missing no_label{"no such label"};
constexpr Missing no_issue{"no such issue"};
constexpr Missing no_comment{"no such comment"};

// Nothing found means only that the map holds no id for this number now, not that the issue is
// missing.
std::optional<std::string> known_issue_id(AppState& state, const std::string& org, std::string_view number) {
  std::lock_guard lock(state.issue_ids.lock);
  // The number is matched as text together with its organisation, as two organisations may both
  // have an issue 7. Entries are written by std::to_string, so "007" does not find "7" and falls
  // back to a read.
  auto found = state.issue_ids.ids.find({org, std::string(number)});
  if (found == state.issue_ids.ids.end()) return std::nullopt;
  // The id is copied into the result before the lock is released, so the caller never refers into
  // the map.
  return found->second;
}

// Every issue the cloud answers tells which id its number names.
std::expected<Issue, cloud::CloudError> request_known_issue(AppState& state, const cloud::OrgSession& session,
                                                            Method method, std::string_view path,
                                                            std::optional<Json> body, std::stop_token stop) {
  // The request runs before the lock is taken, so a slow answer does not hold up other users of
  // the map.
  auto issue = issues::request_issue(session, method, path, std::move(body), stop);
  if (issue) {
    std::lock_guard lock(state.issue_ids.lock);
    auto& ids = state.issue_ids.ids;
    // A full map is emptied rather than trimmed, which bounds its size. A forgotten number costs
    // one more read of its issue, nothing else.
    if (ids.size() >= IssueIds::limit) ids.clear();
    // A later answer for the same number replaces the id noted earlier.
    ids.insert_or_assign({session.org, std::to_string(issue->number)}, issue->id);
  }
  // A failed request is passed on as it came and leaves the map untouched.
  return issue;
}

// Takes the caller's session instead of finding one, so a read made for an edit stays with the
// session the edit began with.
Result<Issue> fetch_issue_in(AppState& state, const cloud::OrgSession& session, std::string_view key,
                             std::stop_token stop) {
  return call_in(state, session, issues::issue_path(key), no_issue, {},
                 [&](const cloud::OrgSession& in, std::string_view at) {
                   return request_known_issue(state, in, Method::get, at, std::nullopt, stop);
                 });
}

// The PUT of the issue as named, under whatever key the caller holds.
Result<Issue> put_issue(AppState& state, const cloud::OrgSession& session, std::string_view key,
                        const issues::IssueChange& change, std::stop_token stop) {
  // Ideas are told along with the issues, as in create_issue and delete_issue.
  return call_in(state, session, issues::issue_path(key), no_issue, {Topic::issues, Topic::ideas},
                 [&](const cloud::OrgSession& in, std::string_view at) {
                   return request_known_issue(state, in, Method::put, at, json::to_json(change), stop);
                 });
}

// The edit key of the issue `key` names in the session's organisation: its
// id's, whichever way it is named, so writers naming it by number and by id
// wait for each other. A number is resolved before any key is taken, by one
// read of it unless an answer already told its id; the paths still name the
// issue as the caller did. A stop on the way answers `stopped`, with nothing
// saved.
Result<std::string> issue_edit_key(AppState& state, const cloud::OrgSession& session, std::string_view key,
                                   std::stop_token stop, std::string_view stopped) {
  // A number is decimal digits alone, which no id is.
  if (!unicode::ascii_digits_only(key)) return edit_keys::issue(session.org, key);
  // If "12" is known to be id "abc", this gives the key of "abc", the same one a writer naming the
  // issue by "abc" gets.
  if (auto id = known_issue_id(state, session.org, key)) return edit_keys::issue(session.org, *id);
  // Only the id is wanted here, but the read also notes it, so the next writer using this number
  // can skip the request.
  auto issue = fetch_issue_in(state, session, key, stop);
  // Once a stop was requested, the caller's wording replaces whatever error the read ended with;
  // otherwise the read's own error is kept.
  if (!issue) return std::unexpected(stop.stop_requested() ? std::string(stopped) : std::move(issue.error()));
  return edit_keys::issue(session.org, issue->id);
}

std::uint32_t page_size(std::uint32_t limit) {
  // 0 becomes 1, 40 stays 40 and 250 becomes 100.
  return std::clamp<std::uint32_t>(limit, 1, 100);
}

// Creating and renaming differ only in path, method and wording: both send the name alone and get
// one label back.
Result<IssueLabel> send_label(AppState& state, const std::optional<std::string>& path, Missing wording,
                              Method method, std::string_view name, std::stop_token stop) {
  return call_at(
      state, path, wording, {Topic::issue_labels},
      [&](const cloud::OrgSession& session, std::string_view at) {
        return issues::request_issue_label(session, method, at, Json{{"name", std::string(name)}}, stop);
      });
}

}  // namespace

Result<std::vector<IssueLabel>> fetch_issue_labels(AppState& state, std::stop_token stop) {
  auto labels =
      call_at(state, std::string("/issue-labels"), {no_label.missing, false}, {},
              [&](const cloud::OrgSession& session, std::string_view at) {
                return cloud::request_org_json<issues::Labels>(session, Method::get, at, std::nullopt, stop);
              });
  if (!labels) return std::unexpected(std::move(labels.error()));
  // The server wraps the list in an object; callers get the bare list, moved out.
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

Result<IssuePage> fetch_issue_page(AppState& state, const issues::IssueFilter& filter,
                                   const std::optional<std::string>& from, std::uint32_t limit,
                                   std::stop_token stop) {
  // The issues of a page are not noted in the id map, so a number seen only in a list still needs
  // one read before its first edit.
  return call_at(state, issues::issue_page_path(filter, from, page_size(limit)), {"", false}, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return issues::request_issue_page(session, at, stop);
                 });
}

Result<Issue> fetch_issue(AppState& state, std::string_view key, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  // A plain read takes no edit key, so it does not wait for writers.
  return fetch_issue_in(state, *session, key, stop);
}

Result<Issue> create_issue(AppState& state, const issues::NewIssue& issue, std::stop_token stop) {
  return call_at(state, std::string("/issues"), {"", false}, {Topic::issues, Topic::ideas},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   // Going through request_known_issue notes the new issue's id, so it can be
                   // edited by number without another read.
                   return request_known_issue(state, session, Method::post, at, json::to_json(issue), stop);
                 });
}

Result<Issue> change_issue(AppState& state, std::string_view key, const issues::IssueChange& change,
                           std::stop_token stop) {
  // The first callback names the key, the second sends the change while it is held. Without the
  // key this PUT could land between the read and the write of edit_issue_description.
  return edit_keys::holding_in_org(
      state,
      [&](const cloud::OrgSession& session) {
        return issue_edit_key(state, session, key, stop, edit_keys::change_stopped);
      },
      stop, [&](const cloud::OrgSession& session) { return put_issue(state, session, key, change, stop); });
}

Result<bool> delete_issue(AppState& state, std::string_view key, std::stop_token stop) {
  // The issue is named as the caller named it, with no key taken, and an entry for its number
  // stays in the id map.
  return remove_at(state, issues::issue_path(key), {Topic::issues, Topic::ideas}, stop);
}

Result<IssueCommentPage> fetch_issue_comments(AppState& state, std::string_view key,
                                              const std::optional<std::string>& from, std::uint32_t limit,
                                              std::stop_token stop) {
  return call_at(state, issues::issue_comment_page_path(key, from, page_size(limit)), no_issue, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return issues::request_issue_comment_page(session, at, stop);
                 });
}

Result<IssueComment> create_issue_comment(AppState& state, std::string_view key, std::string_view body,
                                          const std::optional<std::string>& reply_to, std::stop_token stop) {
  // A 404 keeps the server's own sentence here; a key that cannot be a
  // segment is still the issue missing.
  return call_at(state, issues::issue_comments_path(key), {no_issue.missing, false}, {Topic::issues},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return issues::request_issue_comment(session, Method::post, at,
                                                        issues::new_comment_body(body, reply_to), stop);
                 });
}

Result<IssueComment> change_issue_comment(AppState& state, std::string_view comment_id, std::string_view body,
                                          std::stop_token stop) {
  // A comment is addressed by its own id alone, so the missing thing is worded as the comment, not
  // its issue.
  return call_at(state, issues::issue_comment_path(comment_id), no_comment, {Topic::issues},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   // The body is sent whole and not as edits, so the caller must pass the full new
                   // text.
                   return issues::request_issue_comment(session, Method::put, at,
                                                        Json{{"body", std::string(body)}}, stop);
                 });
}

Result<bool> delete_issue_comment(AppState& state, std::string_view comment_id, std::stop_token stop) {
  return remove_at(state, issues::issue_comment_path(comment_id), {Topic::issues}, stop);
}

Result<plovern_core::edits::Edited> edit_issue_description(
    AppState& state, std::string_view key, const std::vector<plovern_core::edits::Edit>& edits,
    std::stop_token stop) {
  // The three callbacks name the key, read the current text and write the result. The read belongs
  // inside the hold: edits worked out on an older text would undo a change made in between.
  return edit_description(
      state,
      [&](const cloud::OrgSession& session) {
        return issue_edit_key(state, session, key, stop, edit_keys::edit_stopped);
      },
      edits, stop,
      [&](const cloud::OrgSession& session) -> Result<std::optional<std::string>> {
        auto issue = fetch_issue_in(state, session, key, stop);
        if (!issue) return std::unexpected(std::move(issue.error()));
        // An issue without a description gives an empty optional, which is not an error.
        return std::move(issue->description);
      },
      [&](const cloud::OrgSession& session,
          plovern_core::json::Patch<std::string> description) -> Result<void> {
        issues::IssueChange change;
        // Only the description is set, so the PUT leaves the issue's other parts alone.
        change.description = std::move(description);
        auto changed = put_issue(state, session, key, change, stop);
        if (!changed) return std::unexpected(std::move(changed.error()));
        // The changed issue in the answer is dropped, since here only success or failure counts.
        return {};
      });
}

Result<std::vector<IssueLabel>> read_issue_label_list(const Json& value) {
  return json::from_value<std::vector<IssueLabel>>(value);
}

}  // namespace plovern_lib::state
