/*
 * Defines what a client may send to the issue tools and how it is read from JSON. Each record is a
 * plain struct, followed further down by a description that ties its members to JSON keys, says
 * which are required, and carries the text explaining them. The codecs are declared here and
 * defined in issues.cpp, where each function receives its record already filled in and passes the
 * members to an operation on the application's state. A change to a struct therefore has to be
 * matched in its description, and a renamed key is a change for every client.
 */
#pragma once

// The argument records of the issue tools, and `IssueLabels`, the answer of
// list_issue_labels. Each argument record refuses other keys; an issue is
// named by its id or its number as text, passed on unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "desktop/remote/issues.h"
#include "edits/edit.h"
#include "issues/label.h"
#include "json/describe.h"

namespace plovern_lib::mcp::issues {

// The filter is an object of its own beside the paging members, so a call looks like
// {"filter":{...},"limit":20} and not like one flat list of keys.
struct IssuesArgs {
  remote::issues::IssueFilter filter;
  // Empty for the first page; afterwards the `next` of the page before.
  std::optional<std::string> cursor;
  // Kept optional so that "not given" differs from 0. The default is filled in by issues.cpp, not
  // by this record.
  std::optional<std::uint32_t> limit;
  bool operator==(const IssuesArgs&) const = default;
};

// Serves both get_issue and remove_issue, so a member added for one would be accepted by the other
// too.
struct IssueArgs {
  // Text even for a number: issue 42 is "42", not 42.
  std::string issue;
  bool operator==(const IssueArgs&) const = default;
};

// The issue's key is kept outside the change, as in {"issue":"42","change":{"title":"A"}}, so it
// can't be mistaken for a part to be changed.
struct UpdateIssueArgs {
  std::string issue;
  // Has a description member as well, since the type is shared with the remote layer; update_issue
  // refuses a change that gives it.
  remote::issues::IssueChange change;
  bool operator==(const UpdateIssueArgs&) const = default;
};

struct EditIssueArgs {
  std::string issue;
  // The order counts, because the edits are made in turn. It counts in the comparison below too:
  // the same edits in another order are unequal.
  std::vector<plovern_core::edits::Edit> edits;
  bool operator==(const EditIssueArgs&) const = default;
};

// Pages the way IssuesArgs does, but needs an issue and has no filter.
struct CommentsArgs {
  std::string issue;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const CommentsArgs&) const = default;
};

struct CommentArgs {
  std::string issue;
  std::string body;
  // The id of the comment that opens the thread; without it the comment opens a new one.
  std::optional<std::string> reply_to;
  bool operator==(const CommentArgs&) const = default;
};

// Both members are required, and the body replaces the whole text of the comment, unlike the
// piecewise edits of EditIssueArgs.
struct EditCommentArgs {
  std::string id;
  std::string body;
  bool operator==(const EditCommentArgs&) const = default;
};

struct CommentIdArgs {
  std::string id;
  bool operator==(const CommentIdArgs&) const = default;
};

struct LabelNameArgs {
  std::string name;
  bool operator==(const LabelNameArgs&) const = default;
};

// The label is named by id, so its current name isn't needed to change it.
struct RenameLabelArgs {
  std::string id;
  std::string name;
  bool operator==(const RenameLabelArgs&) const = default;
};

struct LabelArgs {
  std::string id;
  bool operator==(const LabelArgs&) const = default;
};

// An object around the list, so that the answer of list_issue_labels has a named member.
struct IssueLabels {
  std::vector<plovern_core::issues::IssueLabel> labels;
  bool operator==(const IssueLabels&) const = default;
};

namespace texts {
// The texts shared by several descriptions below stand here once, so the same argument is
// explained in the same words by each tool; this one serves five records. They are inline so that
// every source file including this header shares one definition.
inline constexpr const char* issue_key = "The issue's id (from list_issues) or its number: \"42\" for #42.";
inline constexpr const char* page_cursor = "The previous page's `next`, for the page after it.";
inline constexpr const char* description_edits = "The changes to its description, made in turn.";
// Used by the `change` of UpdateIssueArgs alone.
inline constexpr const char* change_parts = "What changes; each part left out stays.";
inline constexpr const char* comment_id = "The comment's id, from list_issue_comments.";
inline constexpr const char* label_id = "The label's id, from list_issue_labels.";
}  // namespace texts

}  // namespace plovern_lib::mcp::issues

namespace plovern_core::json {
// These specializations live in plovern_core::json because that is the namespace of the template
// they specialize. Each lambda is called on the spot, so the description is a constant made at
// compile time.
template <>
inline constexpr auto description<plovern_lib::mcp::issues::IssuesArgs> = [] {
  using T = plovern_lib::mcp::issues::IssuesArgs;
  // The filter is defaulted but, unlike cursor and limit, not marked null_as_default: leaving it
  // out is the described way to ask for all issues.
  return record<T>("plovern_lib::mcp::issues::IssuesArgs", closed, "",
                   field("filter", &T::filter, defaulted, "Which issues; all when left out."),
                   field("cursor", &T::cursor, defaulted, null_as_default, plovern_lib::mcp::issues::texts::page_cursor),
                   field("limit", &T::limit, defaulted, null_as_default,
                         "How many issues, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::IssuesArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::IssueArgs> = [] {
  using T = plovern_lib::mcp::issues::IssueArgs;
  return record<T>("plovern_lib::mcp::issues::IssueArgs", closed, "",
                   field("issue", &T::issue, required, plovern_lib::mcp::issues::texts::issue_key));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::IssueArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::UpdateIssueArgs> = [] {
  using T = plovern_lib::mcp::issues::UpdateIssueArgs;
  // Both fields are required, so a call must carry a `change` object even though each part inside
  // it may be left out.
  return record<T>("plovern_lib::mcp::issues::UpdateIssueArgs", closed, "",
                   field("issue", &T::issue, required, plovern_lib::mcp::issues::texts::issue_key),
                   field("change", &T::change, required, plovern_lib::mcp::issues::texts::change_parts));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::UpdateIssueArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::EditIssueArgs> = [] {
  using T = plovern_lib::mcp::issues::EditIssueArgs;
  return record<T>("plovern_lib::mcp::issues::EditIssueArgs", closed, "",
                   field("issue", &T::issue, required, plovern_lib::mcp::issues::texts::issue_key),
                   field("edits", &T::edits, required, plovern_lib::mcp::issues::texts::description_edits));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::EditIssueArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::CommentsArgs> = [] {
  using T = plovern_lib::mcp::issues::CommentsArgs;
  return record<T>("plovern_lib::mcp::issues::CommentsArgs", closed, "",
                   field("issue", &T::issue, required, plovern_lib::mcp::issues::texts::issue_key),
                   field("cursor", &T::cursor, defaulted, null_as_default, plovern_lib::mcp::issues::texts::page_cursor),
                   field("limit", &T::limit, defaulted, null_as_default,
                         "How many comments, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::CommentsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::CommentArgs> = [] {
  using T = plovern_lib::mcp::issues::CommentArgs;
  // The JSON key is replyTo while the member is reply_to. The key is what clients send; the member
  // can be renamed without their noticing.
  return record<T>(
      "plovern_lib::mcp::issues::CommentArgs", closed, "",
      field("issue", &T::issue, required, plovern_lib::mcp::issues::texts::issue_key),
      field("body", &T::body, required, "What to say, in markdown, 1 to 10,000 characters."),
      field("replyTo", &T::reply_to, defaulted, null_as_default,
            "The comment this replies to, by its id from list_issue_comments: one opening a thread on\n"
            "the same issue (not a reply). Leave it out to open a thread of its own."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::CommentArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::EditCommentArgs> = [] {
  using T = plovern_lib::mcp::issues::EditCommentArgs;
  return record<T>("plovern_lib::mcp::issues::EditCommentArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::issues::texts::comment_id),
                   field("body", &T::body, required, "Its new text, in markdown."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::EditCommentArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::CommentIdArgs> = [] {
  using T = plovern_lib::mcp::issues::CommentIdArgs;
  return record<T>("plovern_lib::mcp::issues::CommentIdArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::issues::texts::comment_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::CommentIdArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::LabelNameArgs> = [] {
  using T = plovern_lib::mcp::issues::LabelNameArgs;
  // The limits in this text inform the client; the member itself is a plain string and holds any
  // length.
  return record<T>("plovern_lib::mcp::issues::LabelNameArgs", closed, "",
                   field("name", &T::name, required,
                         "Its name: 1 to 40 characters, unique in the org whatever its case."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::LabelNameArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::RenameLabelArgs> = [] {
  using T = plovern_lib::mcp::issues::RenameLabelArgs;
  return record<T>("plovern_lib::mcp::issues::RenameLabelArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::issues::texts::label_id),
                   field("name", &T::name, required,
                         "Its new name: 1 to 40 characters, unique in the org whatever its case."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::RenameLabelArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::LabelArgs> = [] {
  using T = plovern_lib::mcp::issues::LabelArgs;
  return record<T>("plovern_lib::mcp::issues::LabelArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::issues::texts::label_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::LabelArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::issues::IssueLabels> = [] {
  using T = plovern_lib::mcp::issues::IssueLabels;
  // Open where the argument records are closed, and with a text of its own where theirs is empty:
  // this record is an answer.
  return record<T>("plovern_lib::mcp::issues::IssueLabels", open, "The org's issue labels, as list_issue_labels returns them.",
                   field("labels", &T::labels, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::issues::IssueLabels);
}  // namespace plovern_core::json
