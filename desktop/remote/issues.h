/*
 * Ties C++ records to the JSON that crosses the wire and to the paths it is sent to. Arguments
 * start as a record, become a request body or a query path, and go out through one of the request
 * functions, which answer a typed value or a CloudError. The path functions that take an id or key
 * answer an optional, which a caller has to test before it sends. The descriptions at the end name
 * members of the structs by pointer, so they come after them, and a member that is added or
 * renamed needs the matching edit there.
 */
#pragma once

// Issue labels on the cloud server, and the argument records with which
// agents add, change and filter issues.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/cloud/client.h"
#include "desktop/cloud/connection.h"
#include "desktop/result.h"
#include "issues/comment.h"
#include "issues/issue.h"
#include "issues/label.h"
#include "issues/priority.h"
#include "issues/status.h"
#include "json/describe.h"
#include "json/json.h"
#include "json/patch.h"

namespace plovern_lib::remote::issues {

using plovern_core::issues::Issue;
using plovern_core::issues::IssueComment;
using plovern_core::issues::IssueCommentPage;
using plovern_core::issues::IssueLabel;
using plovern_core::issues::IssuePage;
using plovern_core::issues::Priority;
using plovern_core::issues::Status;
using plovern_core::json::Patch;

// The answer of GET /issue-labels, in the server's order.
struct Labels {
  std::vector<IssueLabel> labels;
  // Compares the vector in order, so the same labels in another order are unequal.
  bool operator==(const Labels&) const = default;
};

// An optional member tells "not given" from a value, and the description below leaves it out of
// the JSON when it is empty. The two id lists have no such state: an empty list and one left out
// are the same here. Days and ids are plain text, so these types hold any string.
struct NewIssue {
  std::string title;
  std::optional<std::string> description;
  std::optional<Status> status;
  std::optional<Priority> priority;
  std::optional<std::string> assignee_id;
  std::optional<std::string> due_on;
  std::vector<std::string> label_ids;
  // Text and not a number, because it may hold either an id or an issue number such as "12".
  std::optional<std::string> parent_id;
  std::optional<std::string> project_id;
  std::vector<std::string> idea_ids;
  bool operator==(const NewIssue&) const = default;
};

// What changes of an issue: a member left out stays; null takes off a
// description, an assignee, a due day, a parent or a project.
struct IssueChange {
  std::optional<std::string> title;
  // A Patch has to tell three cases apart, where an optional knows two. For `dueOn`, `{}` keeps
  // the day, `{"dueOn": null}` takes it off and `{"dueOn": "2026-11-02"}` replaces it. With a
  // plain optional the first two would look alike, and an untouched issue could lose its day.
  Patch<std::string> description;
  // Two states are enough for the status and the priority: they can be replaced or left, but not
  // taken off.
  std::optional<Status> status;
  std::optional<Priority> priority;
  Patch<std::string> assignee_id;
  Patch<std::string> due_on;
  // The list replaces the whole set and does not add to it: an issue with labels a and b that is
  // given `["c"]` ends with c alone. To add one label, send the present ones along with it. The
  // optional around the vector keeps "left out" (no change) apart from `[]` (all taken off);
  // `idea_ids` works the same way.
  std::optional<std::vector<std::string>> label_ids;
  Patch<std::string> parent_id;
  Patch<std::string> project_id;
  std::optional<std::vector<std::string>> idea_ids;
  bool operator==(const IssueChange&) const = default;
};

struct IssueFilter {
  std::vector<Status> statuses;
  std::vector<Priority> priorities;
  // The word "none" is itself a condition (issues that nobody has), whereas an empty optional sets
  // no condition. The same holds for `parent` and `project`, so never write "none" to mean "not
  // given".
  std::optional<std::string> assignee;
  std::optional<std::string> label;
  std::optional<std::string> parent;
  std::optional<std::string> project;
  std::optional<std::string> search;
  bool operator==(const IssueFilter&) const = default;
};

// The body defaults to nullopt so that one function serves calls with and without one. The error
// stays a CloudError and not the plain text that a Result fails with, so a caller can still treat
// one kind of failure apart from the others, as `none_on_not_found` does in knowledge.cpp.
std::expected<IssueLabel, cloud::CloudError> request_issue_label(
    const cloud::OrgSession& session, cloud::Method method, std::string_view path,
    std::optional<plovern_core::json::Json> body = std::nullopt, std::stop_token stop = {});

// A list of statuses or priorities from one JSON value, in the readers' words.
Result<std::vector<Status>> read_issue_statuses(const plovern_core::json::Json& value);
Result<std::vector<Priority>> read_issue_priorities(const plovern_core::json::Json& value);

// "/issue-labels/{id}"; none for an id that cannot be a path segment.
std::optional<std::string> issue_label_path(std::string_view id);

// The calls that answer one issue, a page of them, one comment or a page of
// an issue's threads.
std::expected<Issue, cloud::CloudError> request_issue(const cloud::OrgSession& session, cloud::Method method,
                                                      std::string_view path,
                                                      std::optional<plovern_core::json::Json> body = std::nullopt,
                                                      std::stop_token stop = {});
// Takes neither a method nor a body: the filter, the position and the limit all travel in the path
// that `issue_page_path` makes.
std::expected<IssuePage, cloud::CloudError> request_issue_page(const cloud::OrgSession& session,
                                                               std::string_view path, std::stop_token stop = {});
// Unlike in `request_issue`, the body has no default, so each call has to state one;
// `new_comment_body` makes the one for a new comment.
std::expected<IssueComment, cloud::CloudError> request_issue_comment(
    const cloud::OrgSession& session, cloud::Method method, std::string_view path, plovern_core::json::Json body,
    std::stop_token stop = {});
std::expected<IssueCommentPage, cloud::CloudError> request_issue_comment_page(const cloud::OrgSession& session,
                                                                              std::string_view path,
                                                                              std::stop_token stop = {});

// The words of a list of enumeration values joined by "," (repeats kept),
// for a query value; none for an empty list.
template <class T>
std::optional<std::string> joined_words(const std::vector<T>& values) {
  // None and not "", so that the whole pair can be left out of the query instead of going out as
  // "status=" with nothing after it.
  if (values.empty()) return std::nullopt;
  std::string out;
  for (const auto& value : values) {
    if (!out.empty()) out += ',';
    // The word comes from the JSON codec, so a query and a body spell a value the same way. It
    // works just for types that are written as a JSON string. The `template` keyword is needed
    // because the type of the expression depends on T.
    out += plovern_core::json::to_json(value).template get<std::string>();
  }
  return out;
}

// "/issues?status=..&priority=..&assignee=..&label=..&parent=..&project=..&search=..&from=..&limit=..",
// each pair only with a value; the names of a list joined by ",".
std::string issue_page_path(const IssueFilter& filter, const std::optional<std::string>& from, std::uint32_t limit);
// "/issues/{key}": the key (an id or a number as text) is one segment, never
// parsed; none for a key that cannot be one.
std::optional<std::string> issue_path(std::string_view key);
// "/issues/{key}/comments", and a page of them: "?from=..&limit=..".
std::optional<std::string> issue_comments_path(std::string_view key);
// An optional, although `issue_page_path` answers a plain string: the key is a path segment here
// and can be unusable, while a filter reaches its path as query values alone.
std::optional<std::string> issue_comment_page_path(std::string_view key, const std::optional<std::string>& from,
                                                   std::uint32_t limit);
// "/issue-comments/{id}".
std::optional<std::string> issue_comment_path(std::string_view id);
// {"body": …, "replyTo": … or null}: `replyTo` always stands.
plovern_core::json::Json new_comment_body(std::string_view body, const std::optional<std::string>& reply_to);

}  // namespace plovern_lib::remote::issues

namespace plovern_core::json {
// The lambda is called on the spot, which gives the initialiser a scope for the alias T while the
// result stays a constant. `inline` lets every source file that includes the header share one
// definition.
template <>
inline constexpr auto description<plovern_lib::remote::issues::Labels> = [] {
  using T = plovern_lib::remote::issues::Labels;
  return record<T>("plovern_lib::remote::issues::Labels", open, "The org's issue labels: `{ \"labels\": [ … ] }`.",
                   field("labels", &T::labels, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::issues::Labels);

template <>
inline constexpr auto description<plovern_lib::remote::issues::NewIssue> = [] {
  using T = plovern_lib::remote::issues::NewIssue;
  // The first argument of each field is the key on the wire, in camel case, so `assignee_id`
  // travels as "assigneeId"; changing that string changes the format. The texts are written for
  // the agents that fill in the record and name tools such as list_org_members, so they have to
  // follow when such a tool is renamed.
  return record<T>(
      "plovern_lib::remote::issues::NewIssue", closed,
      "An issue to add. In JSON: `{ \"title\": \"Draft the hiring post\", \"status\": \"todo\", \"priority\": \"high\",\n"
      "\"assigneeId\": \"<user>\", \"dueOn\": \"2026-11-02\", \"labelIds\": [\"…\"] }`.",
      field("title", &T::title, required, "One line, up to 255 characters: what is to be done."),
      field("description", &T::description, optional, omit_when_absent,
            "What it takes, in markdown, up to 20,000 characters."),
      field("status", &T::status, optional, omit_when_absent, "Where it starts; the backlog when not given."),
      field("priority", &T::priority, optional, omit_when_absent, "How urgent it is; none when not given."),
      field("assigneeId", &T::assignee_id, optional, omit_when_absent,
            "The member who has it (a user id from list_org_members); no one when not given."),
      field("dueOn", &T::due_on, optional, omit_when_absent, "When it is due, a day: \"2026-11-02\"."),
      field("labelIds", &T::label_ids, defaulted,
            "Its labels (ids from list_issue_labels), each once, at most 20."),
      field("parentId", &T::parent_id, optional, omit_when_absent,
            "The issue it is a step of, by its id or its number (\"12\"), making it a sub-issue; a\n"
            "top-level issue when not given."),
      field("projectId", &T::project_id, optional, omit_when_absent,
            "The project it belongs to (an id from list_projects); none when not given."),
      field("ideaIds", &T::idea_ids, defaulted, quiet_default, omit_when_absent,
            "The ideas it carries out (ids from list_ideas), each once, at most 20."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::issues::NewIssue);

template <>
inline constexpr auto description<plovern_lib::remote::issues::IssueChange> = [] {
  using T = plovern_lib::remote::issues::IssueChange;
  // Every field is left out of the JSON when absent, and that matters more here than in NewIssue,
  // because null has a meaning of its own. A change of the title alone has to be written with the
  // title alone; if the untouched assignee were written as null, it would read as an order to take
  // the assignee off.
  return record<T>(
      "plovern_lib::remote::issues::IssueChange", closed,
      "What changes of an issue: each part given replaces what it had, each left out stays; `null`\n"
      "takes off a description, an assignee or a due day.",
      field("title", &T::title, optional, omit_when_absent),
      // Read so that update_issue refuses it with its own sentence.
      field("description", &T::description, optional, omit_when_absent, unlisted),
      field("status", &T::status, optional, omit_when_absent),
      field("priority", &T::priority, optional, omit_when_absent),
      field("assigneeId", &T::assignee_id, optional, omit_when_absent,
            "The member who has it from now on (a user id from list_org_members); null for no one."),
      field("dueOn", &T::due_on, optional, omit_when_absent,
            "When it is due from now on, a day (\"2026-11-02\"); null for never."),
      field("labelIds", &T::label_ids, optional, omit_when_absent,
            "All its labels from now on; `[]` takes them all off."),
      field("parentId", &T::parent_id, optional, omit_when_absent,
            "The issue it is a step of from now on, by its id or its number (\"12\"); null makes it a\n"
            "top-level issue. Never one of its own sub-issues, never more than 5 levels deep."),
      field("projectId", &T::project_id, optional, omit_when_absent,
            "The project it belongs to from now on (an id from list_projects); null for none."),
      field("ideaIds", &T::idea_ids, optional, omit_when_absent,
            "All the ideas it carries out from now on (ids from list_ideas); `[]` unlinks them all."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::issues::IssueChange);

template <>
inline constexpr auto description<plovern_lib::remote::issues::IssueFilter> = [] {
  using T = plovern_lib::remote::issues::IssueFilter;
  // The fields are defaulted, so `{}` reads as a filter without conditions. Unlike in IssueChange,
  // a list left out and an empty list mean the same. The keys here are "statuses" and
  // "priorities", but the query pairs are "status" and "priority".
  return record<T>(
      "plovern_lib::remote::issues::IssueFilter", closed, "Which issues a page keeps: those that hold every one given.",
      field("statuses", &T::statuses, defaulted,
            "Only those of one of these statuses; any when empty. The open ones are backlog, todo,\n"
            "in-progress and in-review; the closed, done and canceled."),
      field("priorities", &T::priorities, defaulted, "Only those of one of these priorities; any when empty."),
      field("assignee", &T::assignee, defaulted,
            "Only those of \"me\" (the member asking), of \"none\" (no one's), or of a member (a user id\n"
            "from list_org_members)."),
      field("label", &T::label, defaulted, "Only those with this label (an id from list_issue_labels)."),
      field("parent", &T::parent, defaulted,
            "Only the sub-issues right under this issue (its id or its number), or \"none\" for the\n"
            "top-level issues alone."),
      field("project", &T::project, defaulted,
            "Only this project's issues (an id from list_projects), or \"none\" for those of no project."),
      field("search", &T::search, defaulted,
            "Only those holding every one of these words in their title or description, whatever\n"
            "their case."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::remote::issues::IssueFilter);
}  // namespace plovern_core::json
