/*
 * Models the discussion of an issue as pages of threads. One type serves both for the comment that
 * opens a thread and for a reply: the opener holds its replies, and each reply names the opener by
 * id. A page lists the openers and says where the next page begins.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/describe.h"

namespace plovern_core::issues {
namespace comment {
// Threads are one level deep: a reply's own replies stay empty.
struct IssueComment {
  std::string id;
  std::string issue_id;
  // In the example c1 opens the thread and has none, while its reply c2 holds c1. That is the same
  // link as c2's place in the replies of c1, so the two have to agree.
  std::optional<std::string> parent_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  // A value later than created_at is what marks an edited comment, as there is no flag for it.
  std::int64_t updated_at = 0;
  // A vector may be declared for a type that is still incomplete, so a comment can hold comments;
  // an optional or a plain member could not. The comparison below goes down into the replies too.
  std::vector<IssueComment> replies;
  bool operator==(const IssueComment&) const = default;
};

struct IssueCommentPage {
  std::vector<IssueComment> comments;
  // Names the first thread of the next page, not the last of this one: with threads c1, c3 and c7
  // and two to a page, the first page ends with c3 and has c7 here.
  std::optional<std::string> next;
  bool operator==(const IssueCommentPage&) const = default;
};
}  // namespace comment
using comment::IssueComment;
using comment::IssueCommentPage;
}  // namespace plovern_core::issues

namespace plovern_core::json {
// Only the replies are defaulted: a database row comes without them and is filled in later for a
// page of threads. An empty list on an opener can therefore mean that its replies haven't been
// added yet, not just that it has none.
template <>
inline constexpr auto description<issues::IssueComment> = record<issues::IssueComment>(
    "plovern_core::issues::comment::IssueComment", open,
    "A comment, with the replies to it when it opens a thread. In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"c1\", \"issueId\": \"i1\", \"parentId\": null, \"body\": \"Looks good — one thing:\\n\\n- the date\",\n"
    "  \"createdBy\": \"<user>\", \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000,\n"
    "  \"replies\": [{ \"id\": \"c2\", \"issueId\": \"i1\", \"parentId\": \"c1\", \"body\": \"Fixed.\", …,\n"
    "                \"replies\": [] }] }\n"
    "```",
    field("id", &issues::IssueComment::id, required), field("issueId", &issues::IssueComment::issue_id, required),
    field("parentId", &issues::IssueComment::parent_id, optional,
          "The comment it replies to, which opens its thread; `None` for one that opens a thread."),
    field("body", &issues::IssueComment::body, required, "Markdown, 1 to 10,000 characters."),
    field("createdBy", &issues::IssueComment::created_by, required,
          "The member who wrote it, the only one who edits it."),
    field("createdAt", &issues::IssueComment::created_at, required),
    field("updatedAt", &issues::IssueComment::updated_at, required, "Past `created_at` once it was edited."),
    field("replies", &issues::IssueComment::replies, defaulted,
          "The replies to it, oldest first; always empty on a reply. Missing from a database row,\n"
          "which the API fills in for a page of threads."));
PLOVERN_JSON_CODEC_DECLARE(issues::IssueComment);

template <>
inline constexpr auto description<issues::IssueCommentPage> = record<issues::IssueCommentPage>(
    "plovern_core::issues::comment::IssueCommentPage", open,
    "A page of an issue's threads, oldest first, each comment with its replies, and the id of the\n"
    "next page's first; `None` after the last.",
    field("comments", &issues::IssueCommentPage::comments, required),
    field("next", &issues::IssueCommentPage::next, optional));
PLOVERN_JSON_CODEC_DECLARE(issues::IssueCommentPage);
}  // namespace plovern_core::json
