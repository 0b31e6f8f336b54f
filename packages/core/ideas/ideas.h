/*
 * Holds the records of the Ideas board and pairs each with a description that maps its members to
 * JSON keys. Ideas carry whole content tags and linked issues but just the ids of their group and
 * refs; comments nest their replies; the page types wrap a list with the id at which the next page
 * starts. The structs come first, then the descriptions, each followed by the declaration of a
 * codec that ideas.cpp defines. Adding a member therefore means adding its field(...) too, and a
 * new record also needs its PLOVERN_JSON_CODEC line there.
 */
#pragma once

// The Ideas board's records and the organisation's content tags.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "issues/issue.h"
#include "json/describe.h"

namespace plovern_core::ideas {

// One of the organisation's content tags, apart from the activity tags.
struct ContentTag {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;
  bool operator==(const ContentTag&) const = default;
};

// Tags and issues are embedded, so that a reader needs no second lookup for their names and
// titles.
struct Idea {
  std::string id;
  // Position below counts within this group alone, so ideas in different groups may share a
  // number.
  std::string group_id;
  // Any integer, negative ones included; the least stands at the top.
  std::int64_t position = 0;
  std::string body;
  std::string created_by;
  std::vector<ContentTag> tags;
  std::vector<std::string> ref_ids;
  std::vector<issues::LinkedIssue> issues;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const Idea&) const = default;
};

// Threads have two levels, as an issue's comments do.
struct IdeaComment {
  std::string id;
  std::string idea_id;
  // Empty on a comment that opens a thread; a reply holds the id of that opening comment, not of
  // another reply.
  std::optional<std::string> parent_id;
  std::string body;
  std::string created_by;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  // A vector of the type still being defined, which the standard library allows since C++17; a
  // plain or optional member of the type would not compile. Empty on a reply, as threads stop at
  // two levels.
  std::vector<IdeaComment> replies;
  bool operator==(const IdeaComment&) const = default;
};

// A group (column) of the board, with how many ideas it holds.
struct IdeaGroup {
  std::string id;
  std::string name;
  std::int64_t position = 0;
  // A count, though IdeaPage uses the same name and JSON key for the list of ideas itself.
  std::int64_t ideas = 0;
  std::int64_t created_at = 0;
  bool operator==(const IdeaGroup&) const = default;
};

// The board's groups, left to right, as the calls on the groups as a whole
// answer them.
struct Groups {
  std::vector<IdeaGroup> groups;
  bool operator==(const Groups&) const = default;
};

// Pages are walked by next: it holds the id of the first idea of the following page and is empty
// after the last, so the walk ends on next and not on the length of ideas.
struct IdeaPage {
  std::vector<Idea> ideas;
  std::optional<std::string> next;
  bool operator==(const IdeaPage&) const = default;
};

// A page holds threads: replies come inside the comment they answer, and next names the comment
// that opens the following page.
struct IdeaCommentPage {
  std::vector<IdeaComment> comments;
  std::optional<std::string> next;
  bool operator==(const IdeaCommentPage&) const = default;
};

}  // namespace plovern_core::ideas

namespace plovern_core {
using ideas::ContentTag;
}

namespace plovern_core::json {
// The 1 to 40 characters and the uniqueness are told in the text alone; reading does not check the
// length, as the test with 41 characters shows. Keep this above Idea's description, since an
// explicit specialisation must be declared before a use that would instantiate the template.
template <>
inline constexpr auto description<ideas::ContentTag> = record<ideas::ContentTag>(
    "plovern_core::ideas::ContentTag", open,
    "One of the org's content tags, apart from the activity tags. In JSON:\n"
    "`{ \"id\": \"…\", \"name\": \"Hiring\", \"createdAt\": 1792000000000 }`.",
    field("id", &ideas::ContentTag::id, required),
    field("name", &ideas::ContentTag::name, required, "Unique in its org whatever its case, 1 to 40 characters."),
    field("createdAt", &ideas::ContentTag::created_at, required));
PLOVERN_JSON_CODEC_DECLARE(ideas::ContentTag);

// Each field is required, so an idea without tags, refs or issues must still send [] for them; a
// missing list is an error, not an empty one.
template <>
inline constexpr auto description<ideas::Idea> = record<ideas::Idea>(
    "plovern_core::ideas::Idea", open,
    "An idea, with its tags (by name), the refs that go with it (by id) and the issues that carry it\n"
    "out (docs/issues.md, §5.2). In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"…\", \"groupId\": \"…\", \"position\": 0, \"body\": \"Why we hire slowly\\n\\n- …\",\n"
    "  \"createdBy\": \"<user>\", \"tags\": [{ \"id\": \"…\", \"name\": \"Hiring\", \"createdAt\": 1792000000000 }],\n"
    "  \"refIds\": [\"…\"], \"issues\": [{ \"id\": \"…\", \"number\": 42, \"title\": \"Draft the post\",\n"
    "  \"status\": \"in-progress\", \"assigneeId\": \"<user>\" }],\n"
    "  \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000 }\n"
    "```",
    field("id", &ideas::Idea::id, required), field("groupId", &ideas::Idea::group_id, required, "Its group on the board."),
    field("position", &ideas::Idea::position, required,
          "Its place in its group, top to bottom; any integer, the top's the least."),
    field("body", &ideas::Idea::body, required, "Markdown, 1 to 20,000 characters."),
    field("createdBy", &ideas::Idea::created_by, required, "The member who wrote it."),
    field("tags", &ideas::Idea::tags, required, "Its tags, by name."),
    field("refIds", &ideas::Idea::ref_ids, required, "The refs that go with it."),
    field("issues", &ideas::Idea::issues, required,
          "The issues that carry it out, by number: who is on it, and how far."),
    field("createdAt", &ideas::Idea::created_at, required), field("updatedAt", &ideas::Idea::updated_at, required));
PLOVERN_JSON_CODEC_DECLARE(ideas::Idea);

// Two members may be missing, in different ways: parentId is optional, so absence or null gives no
// parent, while replies is defaulted, so absence gives an empty list but null is refused. Writing
// puts out both keys regardless, as null and [] when there is nothing to tell.
template <>
inline constexpr auto description<ideas::IdeaComment> = record<ideas::IdeaComment>(
    "plovern_core::ideas::IdeaComment", open,
    "A comment on an idea, with the replies to it when it opens a thread, as an issue's comment is\n"
    "(`issues::comment::IssueComment`): both follow the same rules of comments. In JSON:\n\n"
    "```json\n"
    "{ \"id\": \"c1\", \"ideaId\": \"i1\", \"parentId\": null, \"body\": \"Lead with the number.\",\n"
    "  \"createdBy\": \"<user>\", \"createdAt\": 1792000000000, \"updatedAt\": 1792000000000,\n"
    "  \"replies\": [] }\n"
    "```",
    field("id", &ideas::IdeaComment::id, required), field("ideaId", &ideas::IdeaComment::idea_id, required),
    field("parentId", &ideas::IdeaComment::parent_id, optional,
          "The comment it replies to, which opens its thread; `None` for one that opens a thread."),
    field("body", &ideas::IdeaComment::body, required, "Markdown, 1 to 10,000 characters."),
    field("createdBy", &ideas::IdeaComment::created_by, required,
          "The member who wrote it, the only one who edits it."),
    field("createdAt", &ideas::IdeaComment::created_at, required),
    field("updatedAt", &ideas::IdeaComment::updated_at, required, "Past `created_at` once it was edited."),
    field("replies", &ideas::IdeaComment::replies, defaulted,
          "The replies to it, oldest first; always empty on a reply. Missing from a database row,\n"
          "which the API fills in for a page of threads."));
PLOVERN_JSON_CODEC_DECLARE(ideas::IdeaComment);

template <>
inline constexpr auto description<ideas::IdeaGroup> = record<ideas::IdeaGroup>(
    "plovern_core::ideas::IdeaGroup", open,
    "A group of the Ideas board, with how many ideas it holds. In JSON:\n"
    "`{ \"id\": \"…\", \"name\": \"Drafting\", \"position\": 1, \"ideas\": 4, \"createdAt\": 1792000000000 }`.",
    field("id", &ideas::IdeaGroup::id, required),
    field("name", &ideas::IdeaGroup::name, required, "Unique in its org whatever its case, 1 to 40 characters."),
    field("position", &ideas::IdeaGroup::position, required, "Its place on the board, left to right."),
    field("ideas", &ideas::IdeaGroup::ideas, required, "How many ideas it holds."),
    field("createdAt", &ideas::IdeaGroup::created_at, required));
PLOVERN_JSON_CODEC_DECLARE(ideas::IdeaGroup);

// The lambda is called on the spot to make room for the alias T; the result is still a
// compile-time constant.
template <>
inline constexpr auto description<ideas::Groups> = [] {
  using T = ideas::Groups;
  return record<T>("plovern_core::ideas::Groups", open, "The board's groups, left to right.",
                   field("groups", &T::groups, required));
}();
PLOVERN_JSON_CODEC_DECLARE(ideas::Groups);

// A last page may leave next out or send null; both read as empty.
template <>
inline constexpr auto description<ideas::IdeaPage> = record<ideas::IdeaPage>(
    "plovern_core::ideas::IdeaPage", open,
    "A page of ideas, in the board's order (by group left to right, then top to bottom), and the\n"
    "id of the next page's first; `None` after the last.",
    field("ideas", &ideas::IdeaPage::ideas, required), field("next", &ideas::IdeaPage::next, optional));
PLOVERN_JSON_CODEC_DECLARE(ideas::IdeaPage);

template <>
inline constexpr auto description<ideas::IdeaCommentPage> = record<ideas::IdeaCommentPage>(
    "plovern_core::ideas::IdeaCommentPage", open,
    "A page of an idea's threads, oldest first, each comment with its replies, and the id of the\n"
    "next page's first; `None` after the last.",
    field("comments", &ideas::IdeaCommentPage::comments, required),
    field("next", &ideas::IdeaCommentPage::next, optional));
PLOVERN_JSON_CODEC_DECLARE(ideas::IdeaCommentPage);
}  // namespace plovern_core::json
