// The tools of the Ideas board: its ideas, their comment threads, the
// board's groups and the org's content tags, through the operations the
// window's board commands await too.
#include "desktop/mcp/content.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/args.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/ideas.h"
#include "json/record.h"

namespace plovern_core::json {
// Each record that the header names in PLOVERN_JSON_CODEC_DECLARE has its line here, so a record
// added to one list needs a line in the other. NewIdea, the argument record of add_idea, isn't
// among them, as it comes from remote::ideas.
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdeasArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdeaArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::UpdateIdeaArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::EditIdeaArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::MoveIdeaArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdeaCommentsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdeaCommentArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::EditIdeaCommentArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdeaCommentIdArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::RenameArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::NameArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::OrderArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::IdeaGroups);
PLOVERN_JSON_CODEC(plovern_lib::mcp::content::ContentTags);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {
// In the tools' own namespace: their names (IdArgs, texts) are taken in the
// tools' namespace too.
namespace content {
namespace {

using plovern_core::edits::Edited;
using plovern_core::ideas::ContentTag;
using plovern_core::ideas::Idea;
using plovern_core::ideas::IdeaComment;
using plovern_core::ideas::IdeaCommentPage;
using plovern_core::ideas::IdeaGroup;
using plovern_core::ideas::IdeaPage;
using remote::ideas::NewIdea;

// Filter and cursor pass on as given, so an empty text is not the same as none: a `cursor` of ""
// is still sent, as `from=`, while an absent or null one leaves the parameter out of the request.
Result<IdeaPage> list_ideas(AppState& state, const IdeasArgs& args, std::stop_token stop) {
  // Filled by position: group, tag, search. All three have the same type, so the compiler wouldn't
  // notice two of them swapped.
  const cloud::IdeaFilter filter{args.group, args.tag, args.search};
  // Only a missing limit is filled in here, with the default page of 50. The range is kept further
  // down: 0 goes out as 1, and 101 or 4000000000 as 100, so a limit out of range is narrowed, not
  // refused.
  return state::ideas_page(state, filter, args.cursor, args.limit.value_or(default_page_limit), stop);
}
// An id the server doesn't know comes back as the error `no such idea`; one that can't stand in a
// path (empty, `.` or `..`) gets the same answer with no request sent.
Result<Idea> get_idea(AppState& state, const IdeaArgs& args, std::stop_token stop) {
  return state::load_idea(state, args.id, stop);
}
// NewIdea is both the tool's arguments and what is sent. Keys left out are filled in: {"body":"B"}
// goes out with a null groupId and empty tagIds and refIds. A tag given twice is sent twice.
Result<Idea> add_idea(AppState& state, const NewIdea& idea, std::stop_token stop) {
  return state::add_idea(state, idea, stop);
}
// Both lists stay optional on the way: an absent one is kept out of the request, an empty one is
// sent as `[]` and clears what the idea had. With neither given the request is still made, with
// `{}` as its body.
Result<Idea> update_idea(AppState& state, const UpdateIdeaArgs& args, std::stop_token stop) {
  // IdeaChange has a body too, left unset here: a text sent this way would replace the whole of
  // the old one unread, where edit_idea starts from the text as it stands.
  remote::ideas::IdeaChange change;
  change.tag_ids = args.tag_ids;
  change.ref_ids = args.ref_ids;
  return state::send_idea_change(state, args.id, change, stop);
}
// The operation reads the idea, makes the edits in turn on its text and writes the result back,
// while a second edit of the same idea waits for the first. If one edit can't be made, nothing is
// written. The answer holds the hunks, not the idea.
Result<Edited> edit_idea(AppState& state, const EditIdeaArgs& args, std::stop_token stop) {
  return state::edit_idea_text(state, args.id, args.edits, stop);
}
// The index isn't compared with the group's size here: even 4294967295 goes out as it is, and the
// server settles what lies past the bottom.
Result<Idea> move_idea(AppState& state, const MoveIdeaArgs& args, std::stop_token stop) {
  return state::move_idea(state, args.id, args.group_id, args.index, stop);
}
// removed_answer turns the outcome into `removed`: true once the idea is gone, false when a 404
// carries the server's own text. A 404 without one stays an error, so a failing server isn't taken
// for an idea already gone. The other removals below answer the same way.
Result<Removed> remove_idea(AppState& state, const IdeaArgs& args, std::stop_token stop) {
  return removed_answer(state::remove_idea(state, args.id, stop));
}
// The limit counts threads, not comments, as replies come inside their opener. Its default and
// range are those of list_ideas.
Result<IdeaCommentPage> list_idea_comments(AppState& state, const IdeaCommentsArgs& args, std::stop_token stop) {
  return state::idea_comments(state, args.idea, args.cursor, args.limit.value_or(default_page_limit), stop);
}
// Without `reply_to` the request holds a null `replyTo` and opens a thread. A 404 is answered in
// the server's own words here, not as `no such idea`.
Result<IdeaComment> comment_on_idea(AppState& state, const IdeaCommentArgs& args, std::stop_token stop) {
  return state::comment_on_idea(state, args.idea, args.body, args.reply_to, stop);
}
// The comment's id is enough, without its idea's: a single comment has a path of its own, under
// idea-comments.
Result<IdeaComment> update_idea_comment(AppState& state, const EditIdeaCommentArgs& args, std::stop_token stop) {
  return state::update_idea_comment(state, args.id, args.body, stop);
}
Result<Removed> remove_idea_comment(AppState& state, const IdeaCommentIdArgs& args, std::stop_token stop) {
  return removed_answer(state::remove_idea_comment(state, args.id, stop));
}
// Puts the list under a `groups` key, the form the tools answer in, where the window gets the bare
// array. Taken by value, so that the list or the error can be moved out and not copied.
Result<IdeaGroups> groups_answer(Result<std::vector<IdeaGroup>> groups) {
  // The two Results hold different values, so the error has to be wrapped anew to pass from one to
  // the other.
  if (!groups) return std::unexpected(std::move(groups.error()));
  return IdeaGroups{std::move(*groups)};
}
Result<IdeaGroups> list_idea_groups(AppState& state, std::stop_token stop) {
  return groups_answer(state::idea_groups(state, stop));
}
Result<IdeaGroup> add_idea_group(AppState& state, const NameArgs& args, std::stop_token stop) {
  return state::add_idea_group(state, args.name, stop);
}
Result<IdeaGroup> rename_idea_group(AppState& state, const RenameArgs& args, std::stop_token stop) {
  return state::rename_idea_group(state, args.id, args.name, stop);
}
// `ids` goes out as given, repeats and an empty list included; whether it names every group once
// is for the server to judge. The groups answered come from that same request, with no second
// listing.
Result<IdeaGroups> reorder_idea_groups(AppState& state, const OrderArgs& args, std::stop_token stop) {
  return groups_answer(state::order_idea_groups(state, args.ids, stop));
}
// IdArgs stands for a group or a tag, and nothing in it tells which: the operation called here is
// what decides.
Result<Removed> remove_idea_group(AppState& state, const IdArgs& args, std::stop_token stop) {
  return removed_answer(state::remove_idea_group(state, args.id, stop));
}
// Does for tags what groups_answer does for groups. It is written out in place, as no other tool
// here answers with the list of tags.
Result<ContentTags> list_content_tags(AppState& state, std::stop_token stop) {
  auto tags = state::content_tags(state, stop);
  if (!tags) return std::unexpected(std::move(tags.error()));
  return ContentTags{std::move(*tags)};
}
// A change to the tags tells the window `content-tags`, where changes to ideas, comments and
// groups tell it `ideas`.
Result<ContentTag> add_content_tag(AppState& state, const NameArgs& args, std::stop_token stop) {
  return state::add_content_tag(state, args.name, stop);
}
Result<ContentTag> rename_content_tag(AppState& state, const RenameArgs& args, std::stop_token stop) {
  return state::rename_content_tag(state, args.id, args.name, stop);
}
Result<Removed> remove_content_tag(AppState& state, const IdArgs& args, std::stop_token stop) {
  return removed_answer(state::remove_content_tag(state, args.id, stop));
}

}  // namespace

// clang-format off
const Tool content_tools_rows[] = {
    tool<IdeasArgs, IdeaPage, &list_ideas>("list_ideas", "A page of the org's ideas, what its members mean to write about, in the Ideas board's order (by group left to right, then top to bottom): each with its text (markdown), group, place in it, who wrote it, its content tags, the refs that go with it (refIds; read them with list_refs) and the issues that carry it out (`issues`: number, title, status and assignee, so who is on it; link one with add_issue or update_issue's `ideaIds`). Keep to a `group`, a `tag`, or the ideas holding every word of `search`. Page with `cursor` set to the previous page's `next` (null after the last page)."),
    tool<IdeaArgs, Idea, &get_idea>("get_idea", "One of the org's ideas, by its id."),
    tool<NewIdea, Idea, &add_idea>("add_idea", "Adds an idea to the org's Ideas board, on top of a group (the board's first when none is given), written by the user: a few words or a whole outline in markdown, up to 20,000 characters, with its content tags and the refs it comes from, each once. Returns the idea. For anything worth writing about later: the user's own thought, or one drawn from a ref or a lead's activity."),
    tool<UpdateIdeaArgs, Idea, &update_idea>("update_idea", "Changes an idea's content tags, or the refs that go with it, all of each given in place of what it had, each left out kept. Its text is changed with edit_idea, never here. Returns the idea."),
    tool<EditIdeaArgs, Edited, &edit_idea>("edit_idea", "Edits an idea's text (markdown), as a file is edited: each of `edits` names a piece of it exactly as it stands now (`old`, read with get_idea; with enough around it to stand only once, or `all` for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give only what changes, never the text again. A piece not there, or there more than once, is refused and nothing changes: read it again and give it exactly. Returns the changes made."),
    tool<MoveIdeaArgs, Idea, &move_idea>("move_idea", "Moves an idea on the board: into a group (its own or another) at `index` from the group's top, 0 the top, past the bottom the bottom. Returns the idea."),
    tool<IdeaArgs, Removed, &remove_idea>("remove_idea", "Removes an idea from the board. Only when the user asks."),
    tool<IdeaCommentsArgs, IdeaCommentPage, &list_idea_comments>("list_idea_comments", "A page of the threads on an idea, oldest first: each comment opening one with its `replies`, oldest first, each with its text (markdown), who wrote it (a user id from list_org_members) and when (`updatedAt` past `createdAt` once edited). The members' discussion of what to write. Page with `cursor` set to the previous page's `next` (null after the last page)."),
    tool<IdeaCommentArgs, IdeaComment, &comment_on_idea>("comment_on_idea", "Comments on an idea, as the user, in markdown: feedback on it, a question, what to change. Opens a thread, or replies in one with `replyTo` (the id of the comment opening it). Only what the user asks you to say, in their voice. Returns the comment."),
    tool<EditIdeaCommentArgs, IdeaComment, &update_idea_comment>("update_idea_comment", "Puts a new text in place of one of the user's own comments on an idea (only its writer edits a comment). Returns the comment."),
    tool<IdeaCommentIdArgs, Removed, &remove_idea_comment>("remove_idea_comment", "Removes a comment on an idea, a thread's opener taking its replies: the user's own, or anyone's for an org's admin. Only when the user asks."),
    tool<IdeaGroups, &list_idea_groups>("list_idea_groups", "The Ideas board's groups, left to right, each with how many ideas it holds: \"New\", \"Drafting\" and \"Ready\" for an org that has changed none."),
    tool<NameArgs, IdeaGroup, &add_idea_group>("add_idea_group", "Adds a group on the right of the Ideas board. Returns the group."),
    tool<RenameArgs, IdeaGroup, &rename_idea_group>("rename_idea_group", "Renames a group of the Ideas board. Returns the group."),
    tool<OrderArgs, IdeaGroups, &reorder_idea_groups>("reorder_idea_groups", "Orders the Ideas board's groups, left to right, as `ids`: every group, each once. Returns the groups, as ordered."),
    tool<IdArgs, Removed, &remove_idea_group>("remove_idea_group", "Removes a group from the Ideas board; its ideas go to the bottom of the first group left, in their order. The board keeps at least one group. Only when the user asks."),
    tool<ContentTags, &list_content_tags>("list_content_tags", "The org's content tags, by name: its own tags for its ideas (and in time its refs, assets and posts), apart from the activity tags of list_tags."),
    tool<NameArgs, ContentTag, &add_content_tag>("add_content_tag", "Adds a content tag. Returns the tag."),
    tool<RenameArgs, ContentTag, &rename_content_tag>("rename_content_tag", "Renames a content tag. Returns the tag."),
    tool<IdArgs, Removed, &remove_content_tag>("remove_content_tag", "Removes a content tag, and takes it off every idea that has it. Only when the user asks."),
};
// clang-format on

}  // namespace content

// Stands after the rows it is built from: within one source file, objects of this kind are
// initialised in the order they are defined.
const ToolTable content_tools{content::content_tools_rows};

}  // namespace plovern_lib::mcp
