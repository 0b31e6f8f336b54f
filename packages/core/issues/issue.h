/*
 * Shapes issues for lists, for single answers and for the ideas they carry out. A full issue holds
 * its own fields and names what it is linked to through small records, so its parent comes as a
 * brief that has no parent of its own. The link between issues and ideas has one record for each
 * side, used inside the other's answer. A page wraps full issues with the id at which the next
 * page starts. Status, priority, label and project types come from the included headers.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "issues/label.h"
#include "issues/priority.h"
#include "issues/project.h"
#include "issues/status.h"
#include "json/describe.h"

namespace plovern_core::issues {
namespace issue {

// An issue named inside another (its parent).
struct Brief {
  std::string id;
  // Numbers start from 1 in an org, so the default 0 is no issue's number.
  std::int64_t number = 0;
  std::string title;
  Status status = Status::backlog;
  bool operator==(const Brief&) const = default;
};

// The title is derived from the idea's text, so a first line of `# Why we hire slowly` gives `Why
// we hire slowly`. It changes when that line is edited, and two ideas can share one; tell ideas
// apart by the id.
struct IdeaLink {
  std::string id;
  std::string title;
  bool operator==(const IdeaLink&) const = default;
};

// An issue named in an idea's answer.
struct LinkedIssue {
  std::string id;
  std::int64_t number = 0;
  std::string title;
  Status status = Status::backlog;
  // What this record has beyond Brief: an idea's answer also shows who is on the issue. Empty
  // while no one has it.
  std::optional<std::string> assignee_id;
  bool operator==(const LinkedIssue&) const = default;
};

// In JSON, labels, ideas and subIssues are required, so an issue without labels sends an empty
// list. The members held as std::optional are the ones described as optional.
struct Issue {
  std::string id;
  // Unique within the org only, so a reference that crosses orgs needs the id. A removed issue's
  // number isn't given out again, and gaps in the sequence are normal.
  std::int64_t number = 0;
  std::string title;
  // No description is told by an empty optional, not by an empty string, as a text that is there
  // has at least 1 character.
  std::optional<std::string> description;
  Status status = Status::backlog;
  Priority priority = Priority::none;
  std::optional<std::string> assignee_id;
  // A calendar day kept as text, unlike the millisecond times below. Turning it into an instant
  // would need a choice of time zone, which the record doesn't hold.
  std::optional<std::string> due_on;
  std::vector<IssueLabel> labels;
  // This can't be an optional Issue: an optional keeps its value inside itself, and the size of
  // Issue isn't known until its declaration ends. The brief also ends the chain one level up.
  std::optional<Brief> parent;
  std::optional<ProjectBrief> project;
  std::vector<IdeaLink> ideas;
  // Only the counts are here, not the sub-issues themselves: 1 done of a total of 3 leaves 2 to
  // do.
  Progress sub_issues;
  std::string created_by;
  // Marks the first start, so it doesn't tell when the present status was set.
  std::optional<std::int64_t> started_at;
  // Being filled is what tells a closed issue from an open one, without knowing which statuses
  // close it.
  std::optional<std::int64_t> completed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Issue&) const = default;
};

// The order goes by status and priority before age, so neighbours on a page needn't be close in
// number or in time, and an issue whose status changes takes another place in the lists.
struct IssuePage {
  std::vector<Issue> issues;
  // Belongs to the next page, not to this one: if the list runs a, b, c with two to a page, the
  // first page holds a and b and has c here. Stop reading when it is empty, rather than when a
  // page looks short.
  std::optional<std::string> next;
  bool operator==(const IssuePage&) const = default;
};

}  // namespace issue
using issue::Brief;
using issue::IdeaLink;
using issue::Issue;
using issue::IssuePage;
using issue::LinkedIssue;
}  // namespace plovern_core::issues

namespace plovern_core::json {
template <>
inline constexpr auto description<issues::Brief> = record<issues::Brief>(
    "plovern_core::issues::issue::Brief", open,
    "An issue named in another's answer, its parent: enough to show and open it. In JSON:\n"
    "`{ \"id\": \"…\", \"number\": 12, \"title\": \"Launch the hiring series\", \"status\": \"in-progress\" }`.",
    field("id", &issues::Brief::id, required), field("number", &issues::Brief::number, required),
    field("title", &issues::Brief::title, required), field("status", &issues::Brief::status, required));
PLOVERN_JSON_CODEC_DECLARE(issues::Brief);

template <>
inline constexpr auto description<issues::IdeaLink> = record<issues::IdeaLink>(
    "plovern_core::issues::issue::IdeaLink", open,
    "An idea an issue carries out, named in its answer: its id and its title, the first line of its\n"
    "text (headings' and lists' marks taken off, at most 120 characters). In JSON:\n"
    "`{ \"id\": \"…\", \"title\": \"Why we hire slowly\" }`.",
    field("id", &issues::IdeaLink::id, required), field("title", &issues::IdeaLink::title, required));
PLOVERN_JSON_CODEC_DECLARE(issues::IdeaLink);

template <>
inline constexpr auto description<issues::LinkedIssue> = record<issues::LinkedIssue>(
    "plovern_core::issues::issue::LinkedIssue", open,
    "An issue named in an idea's answer, which carries the idea out: enough to show who is on it\n"
    "and how far. In JSON: `{ \"id\": \"…\", \"number\": 42, \"title\": \"Draft the hiring post\",\n"
    "\"status\": \"in-progress\", \"assigneeId\": \"<user>\" }`.",
    field("id", &issues::LinkedIssue::id, required), field("number", &issues::LinkedIssue::number, required),
    field("title", &issues::LinkedIssue::title, required), field("status", &issues::LinkedIssue::status, required),
    field("assigneeId", &issues::LinkedIssue::assignee_id, optional));
PLOVERN_JSON_CODEC_DECLARE(issues::LinkedIssue);

// A field is given its JSON name, its member, whether it may be absent and at most a text. Limits
// such as 255 or 20,000 characters stand only in those texts, and the members are ordinary strings
// that can hold more, so the limits need enforcing where an issue is written.
template <>
inline constexpr auto description<issues::Issue> = record<issues::Issue>(
    "plovern_core::issues::issue::Issue", open,
    "An issue, with its labels (by name). In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"number\": 42, \"title\": \"Draft the hiring post\", \"description\": \"- why\\n- how\",\n"
    "  \"status\": \"in-progress\", \"priority\": \"high\", \"assigneeId\": \"<user>\", \"dueOn\": \"2026-11-02\",\n"
    "  \"labels\": [{ \"id\": \"…\", \"name\": \"Writing\", \"createdAt\": 1792000000000 }],\n"
    "  \"parent\": { \"id\": \"…\", \"number\": 12, \"title\": \"Launch the hiring series\",\n"
    "              \"status\": \"in-progress\" },\n"
    "  \"project\": { \"id\": \"…\", \"name\": \"Hiring series\", \"status\": \"in-progress\" },\n"
    "  \"ideas\": [{ \"id\": \"…\", \"title\": \"Why we hire slowly\" }],\n"
    "  \"subIssues\": { \"done\": 1, \"total\": 3 },\n"
    "  \"createdBy\": \"<user>\", \"startedAt\": 1792000000000, \"completedAt\": null,\n"
    "  \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000 }\n"
    "```",
    field("id", &issues::Issue::id, required),
    field("number", &issues::Issue::number, required,
          "Its number in the org, from 1, shown as `#42`; never another issue's, even once removed."),
    field("title", &issues::Issue::title, required, "One line, 1 to 255 characters."),
    field("description", &issues::Issue::description, optional,
          "Markdown, 1 to 20,000 characters; none when it has none."),
    field("status", &issues::Issue::status, required), field("priority", &issues::Issue::priority, required),
    field("assigneeId", &issues::Issue::assignee_id, optional, "The member who has it; none while no one does."),
    field("dueOn", &issues::Issue::due_on, optional, "When it is due, as a day: \"2026-11-02\"."),
    field("labels", &issues::Issue::labels, required, "Its labels, by name."),
    field("parent", &issues::Issue::parent, optional, "The issue it is a step of; none for a top-level one."),
    field("project", &issues::Issue::project, optional, "The project it belongs to; none when it belongs to none."),
    field("ideas", &issues::Issue::ideas, required, "The ideas it carries out, oldest linked first."),
    field("subIssues", &issues::Issue::sub_issues, required, "How far its own sub-issues are."),
    field("createdBy", &issues::Issue::created_by, required, "The member who made it."),
    field("startedAt", &issues::Issue::started_at, optional,
          "When it was first in progress or in review (status, `stamped`)."),
    field("completedAt", &issues::Issue::completed_at, optional, "When it closed; none while it is open."),
    field("createdAt", &issues::Issue::created_at, required),
    field("updatedAt", &issues::Issue::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(issues::Issue);

// As next is optional, it can be empty on the last page, while the list of issues is required even
// when it has nothing in it.
template <>
inline constexpr auto description<issues::IssuePage> = record<issues::IssuePage>(
    "plovern_core::issues::issue::IssuePage", open,
    "A page of issues, in the lists' order (by status, then priority, then newest first), and the\n"
    "id of the next page's first; `None` after the last.",
    field("issues", &issues::IssuePage::issues, required), field("next", &issues::IssuePage::next, optional));
PLOVERN_JSON_CODEC_DECLARE(issues::IssuePage);
}  // namespace plovern_core::json
