/*
 * Gives the board's tools plain structs for their arguments and tells the JSON layer how each
 * member maps to a key. The structs come first, then the texts they share, then a description for
 * each struct, which needs the struct complete because it takes pointers to its members. A call's
 * JSON is read into a struct by its description, and a function in content.cpp hands the members
 * on to the board's operations. Keys, marks and texts are therefore what agents see: changing one
 * changes which calls are accepted, or how a tool explains itself.
 */
#pragma once

// The argument records of the Ideas board's tools, and `IdeaGroups` and
// `ContentTags`, the answers of the tools that list groups and tags. Each
// argument record refuses other keys; ids and texts pass on unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "edits/edit.h"
#include "ideas/ideas.h"
#include "json/describe.h"

namespace plovern_lib::mcp::content {

// Every member is optional, so `{}` is a full call and asks for the first page of the whole board.
struct IdeasArgs {
  std::optional<std::string> group;
  std::optional<std::string> tag;
  std::optional<std::string> search;
  std::optional<std::string> cursor;
  // Unsigned and 32 bits wide: -1, 1.5 and 4294967296 are refused on reading, while a number that
  // can be read is later narrowed to 1 to 100.
  std::optional<std::uint32_t> limit;
  bool operator==(const IdeasArgs&) const = default;
};

// One idea: get_idea and remove_idea.
struct IdeaArgs {
  std::string id;
  bool operator==(const IdeaArgs&) const = default;
};

// Has no member for the idea's text, so a call that gives `body` is refused as naming an unknown
// field.
struct UpdateIdeaArgs {
  std::string id;
  // No value keeps the tags as they are, an empty list takes them all off, and a filled one
  // replaces the whole list: to add one tag, send the old ones with it. `ref_ids` works the same
  // way.
  std::optional<std::vector<std::string>> tag_ids;
  std::optional<std::vector<std::string>> ref_ids;
  bool operator==(const UpdateIdeaArgs&) const = default;
};

struct EditIdeaArgs {
  std::string id;
  // The order counts: each edit is looked for in the text that those before it left, so x to y and
  // then y to z turns `x` into `z`. An empty list is taken too, and the text is written back as it
  // was.
  std::vector<plovern_core::edits::Edit> edits;
  bool operator==(const EditIdeaArgs&) const = default;
};

struct MoveIdeaArgs {
  std::string id;
  std::string group_id;
  // A call has to give it, as its field is marked `required`; the 0 only keeps the member from
  // being indeterminate in a struct built without one.
  std::uint32_t index = 0;
  bool operator==(const MoveIdeaArgs&) const = default;
};

// The idea's id goes by `idea` here, not `id`: in the records for a single comment, `id` is the
// comment's own.
struct IdeaCommentsArgs {
  std::string idea;
  std::optional<std::string> cursor;
  std::optional<std::uint32_t> limit;
  bool operator==(const IdeaCommentsArgs&) const = default;
};

struct IdeaCommentArgs {
  std::string idea;
  std::string body;
  // No value opens a new thread. The key is `replyTo`; `parentId`, the key a comment carries in
  // answers, is refused.
  std::optional<std::string> reply_to;
  bool operator==(const IdeaCommentArgs&) const = default;
};

// An empty body can be read and is passed on, leaving the server to judge it.
struct EditIdeaCommentArgs {
  std::string id;
  std::string body;
  bool operator==(const EditIdeaCommentArgs&) const = default;
};

// The same shape as IdeaArgs and IdArgs, but a type of its own: descriptions are chosen by type,
// and this one says where a comment's id is found.
struct IdeaCommentIdArgs {
  std::string id;
  bool operator==(const IdeaCommentIdArgs&) const = default;
};

// A group or a content tag by its id: their removals.
struct IdArgs {
  std::string id;
  bool operator==(const IdArgs&) const = default;
};

// Serves groups and content tags alike, so the texts of its fields have to suit both.
struct RenameArgs {
  std::string id;
  std::string name;
  bool operator==(const RenameArgs&) const = default;
};

struct NameArgs {
  std::string name;
  bool operator==(const NameArgs&) const = default;
};

// The whole new order and not a single move: the first id is the leftmost group.
struct OrderArgs {
  std::vector<std::string> ids;
  bool operator==(const OrderArgs&) const = default;
};

// An object around the list, as the tools answer it; the window's command for the same operation
// answers the bare array.
struct IdeaGroups {
  std::vector<plovern_core::ideas::IdeaGroup> groups;
  bool operator==(const IdeaGroups&) const = default;
};

// The same wrapping as IdeaGroups, under the key `tags`.
struct ContentTags {
  std::vector<plovern_core::ideas::ContentTag> tags;
  bool operator==(const ContentTags&) const = default;
};

namespace texts {
// Shared by the records that take an idea's id, so that agents read one wording in each of these
// tools.
inline constexpr const char* idea_id = "The idea's id, from list_ideas.";
inline constexpr const char* page_cursor = "The previous page's `next`, for the page after it.";
inline constexpr const char* comment_id = "The comment's id, from list_idea_comments.";
}  // namespace texts

}  // namespace plovern_lib::mcp::content

namespace plovern_core::json {
// A specialisation has to stand before any use that would otherwise instantiate the general
// template, so each description comes ahead of its codec's declaration. The lambda is called on
// the spot, and its result is the constant.
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdeasArgs> = [] {
  using T = plovern_lib::mcp::content::IdeasArgs;
  // The fields' order is also the order in which a refusal lists them: `group`, `tag`, `search`,
  // `cursor`, `limit`. A test compares that text word for word. `defaulted` lets a key be absent
  // and `null_as_default` lets it be null; both leave the optional without a value.
  return record<T>(
      "plovern_lib::mcp::content::IdeasArgs", closed, "",
      field("group", &T::group, defaulted, null_as_default, "Only this group's ideas (an id from list_idea_groups)."),
      field("tag", &T::tag, defaulted, null_as_default,
            "Only those with this content tag (an id from list_content_tags)."),
      field("search", &T::search, defaulted, null_as_default,
            "Only those holding every one of these words, whatever their case."),
      field("cursor", &T::cursor, defaulted, null_as_default, plovern_lib::mcp::content::texts::page_cursor),
      field("limit", &T::limit, defaulted, null_as_default, "How many ideas, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdeasArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdeaArgs> = [] {
  using T = plovern_lib::mcp::content::IdeaArgs;
  return record<T>("plovern_lib::mcp::content::IdeaArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::content::texts::idea_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdeaArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::UpdateIdeaArgs> = [] {
  using T = plovern_lib::mcp::content::UpdateIdeaArgs;
  // A null list counts as left out and keeps what the idea had; only `[]` clears it. In add_idea a
  // null list is refused instead.
  return record<T>(
      "plovern_lib::mcp::content::UpdateIdeaArgs", closed, "",
      field("id", &T::id, required, plovern_lib::mcp::content::texts::idea_id),
      field("tagIds", &T::tag_ids, defaulted, null_as_default,
            "All its content tags from now on; `[]` takes them all off."),
      field("refIds", &T::ref_ids, defaulted, null_as_default,
            "All the refs that go with it from now on; `[]` unlinks them all."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::UpdateIdeaArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::EditIdeaArgs> = [] {
  using T = plovern_lib::mcp::content::EditIdeaArgs;
  // `edits` must be there even when there is nothing to change: `[]` is taken, a call without the
  // key is refused.
  return record<T>("plovern_lib::mcp::content::EditIdeaArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::content::texts::idea_id),
                   field("edits", &T::edits, required, "The changes to its text, made in turn."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::EditIdeaArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::MoveIdeaArgs> = [] {
  using T = plovern_lib::mcp::content::MoveIdeaArgs;
  // Keys are in camel case and members in snake case, so the key has to be spelled out: `groupId`
  // fills `group_id`.
  return record<T>(
      "plovern_lib::mcp::content::MoveIdeaArgs", closed, "",
      field("id", &T::id, required, plovern_lib::mcp::content::texts::idea_id),
      field("groupId", &T::group_id, required,
            "The group it goes into (an id from list_idea_groups), its own or another."),
      field("index", &T::index, required,
            "Where in the group, from its top: 0 is the top; past the bottom is the bottom."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::MoveIdeaArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdeaCommentsArgs> = [] {
  using T = plovern_lib::mcp::content::IdeaCommentsArgs;
  return record<T>(
      "plovern_lib::mcp::content::IdeaCommentsArgs", closed, "",
      field("idea", &T::idea, required, plovern_lib::mcp::content::texts::idea_id),
      field("cursor", &T::cursor, defaulted, null_as_default, plovern_lib::mcp::content::texts::page_cursor),
      field("limit", &T::limit, defaulted, null_as_default, "How many threads, 1 to 100; 50 when not given."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdeaCommentsArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdeaCommentArgs> = [] {
  using T = plovern_lib::mcp::content::IdeaCommentArgs;
  // The length is told to the agent in words only; nothing in this record holds a body to it.
  return record<T>(
      "plovern_lib::mcp::content::IdeaCommentArgs", closed, "",
      field("idea", &T::idea, required, plovern_lib::mcp::content::texts::idea_id),
      field("body", &T::body, required, "What to say, in markdown, 1 to 10,000 characters."),
      field("replyTo", &T::reply_to, defaulted, null_as_default,
            "The comment this replies to, by its id from list_idea_comments: one opening a thread on\n"
            "the same idea (not a reply). Leave it out to open a thread of its own."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdeaCommentArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::EditIdeaCommentArgs> = [] {
  using T = plovern_lib::mcp::content::EditIdeaCommentArgs;
  return record<T>("plovern_lib::mcp::content::EditIdeaCommentArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::content::texts::comment_id),
                   field("body", &T::body, required, "Its new text, in markdown."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::EditIdeaCommentArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdeaCommentIdArgs> = [] {
  using T = plovern_lib::mcp::content::IdeaCommentIdArgs;
  return record<T>("plovern_lib::mcp::content::IdeaCommentIdArgs", closed, "",
                   field("id", &T::id, required, plovern_lib::mcp::content::texts::comment_id));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdeaCommentIdArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdArgs> = [] {
  using T = plovern_lib::mcp::content::IdArgs;
  // `id` has no text of its own, as it names a group in one tool and a tag in another. Both tools
  // publish the same schema.
  return record<T>("plovern_lib::mcp::content::IdArgs", closed, "", field("id", &T::id, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::RenameArgs> = [] {
  using T = plovern_lib::mcp::content::RenameArgs;
  return record<T>("plovern_lib::mcp::content::RenameArgs", closed, "", field("id", &T::id, required),
                   field("name", &T::name, required,
                         "Its new name: 1 to 40 characters, unique in the org whatever its case."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::RenameArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::NameArgs> = [] {
  using T = plovern_lib::mcp::content::NameArgs;
  // The limits on a name are words for the agent: an empty name is read, sent and left to the
  // server, which alone knows the org's other names.
  return record<T>("plovern_lib::mcp::content::NameArgs", closed, "",
                   field("name", &T::name, required,
                         "Its name: 1 to 40 characters, unique in the org whatever its case."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::NameArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::OrderArgs> = [] {
  using T = plovern_lib::mcp::content::OrderArgs;
  return record<T>("plovern_lib::mcp::content::OrderArgs", closed, "",
                   field("ids", &T::ids, required,
                         "Every group's id (from list_idea_groups), each once, left to right."));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::OrderArgs);
template <>
inline constexpr auto description<plovern_lib::mcp::content::IdeaGroups> = [] {
  using T = plovern_lib::mcp::content::IdeaGroups;
  // These words describe the record but don't head the schema list_idea_groups publishes: a test
  // holds that no `title` or `description` stands at its top.
  return record<T>("plovern_lib::mcp::content::IdeaGroups", open,
                   "The board's groups, as list_idea_groups returns them.", field("groups", &T::groups, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::IdeaGroups);
template <>
inline constexpr auto description<plovern_lib::mcp::content::ContentTags> = [] {
  using T = plovern_lib::mcp::content::ContentTags;
  return record<T>("plovern_lib::mcp::content::ContentTags", open,
                   "The org's content tags, as list_content_tags returns them.", field("tags", &T::tags, required));
}();
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::mcp::content::ContentTags);
}  // namespace plovern_core::json
