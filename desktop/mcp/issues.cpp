// The tools of issues, issue comments and issue labels: the operations the
// window's issue commands await too.
#include "desktop/mcp/issues.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/args.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "desktop/state/issues.h"
#include "json/record.h"

namespace plovern_core::json {
// Each line here pairs with the PLOVERN_JSON_CODEC_DECLARE of the same record in issues.h, and
// there are twelve on both sides. A new argument record needs its description, the declaration
// there and a line here. add_issue has no record of its own: it takes remote::issues::NewIssue as
// it is, so no line for it stands here.
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::IssuesArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::IssueArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::UpdateIssueArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::EditIssueArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::CommentsArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::CommentArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::EditCommentArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::CommentIdArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::LabelNameArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::RenameLabelArgs);
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::LabelArgs);
// The one answer among these records; the eleven above are arguments.
PLOVERN_JSON_CODEC(plovern_lib::mcp::issues::IssueLabels);
}  // namespace plovern_core::json

namespace plovern_lib::mcp {
// The records and operations in the issues' own namespace: their names
// (CommentsArgs, texts) are taken in the tools' namespace too.
namespace issues {
namespace {

using plovern_core::edits::Edited;
using plovern_core::issues::Issue;
using plovern_core::issues::IssueComment;
using plovern_core::issues::IssueCommentPage;
using plovern_core::issues::IssueLabel;
using plovern_core::issues::IssuePage;
using remote::issues::NewIssue;

// Told to the client as the error of update_issue. It names edit_issue, so renaming that tool in
// the rows below means changing this text as well.
constexpr const char* issue_description_refused =
    "An issue's description is changed with edit_issue: give only the pieces that change.";

// A page size as asked: 50 when not given; the operation brings it into 1 to 100.
std::uint32_t asked_size(std::optional<std::uint32_t> limit) {
  // Only a limit that is absent gets the default. A limit of 0 is a value and goes on as 0, and
  // 250 goes on as 250: nothing is clamped here, so a new caller must hand the result to an
  // operation that does it.
  return limit.value_or(default_page_limit);
}

// A filter left out of the arguments arrives here default-constructed, and is passed on like any
// other. The cursor stays optional all the way down, so a first page is asked for by having none.
Result<IssuePage> list_issues(AppState& state, const IssuesArgs& args, std::stop_token stop) {
  return state::fetch_issue_page(state, args.filter, args.cursor, asked_size(args.limit), stop);
}
// The key goes on as the client wrote it, "42" or an id. Nothing in this file tells the two apart;
// that is left to the operations in state.
Result<Issue> get_issue(AppState& state, const IssueArgs& args, std::stop_token stop) {
  return state::fetch_issue(state, args.issue, stop);
}
// Takes the remote layer's own record instead of one from issues.h, so a member added to NewIssue
// reaches this tool without a change to this function. Its description in the rows may then need a
// word about it.
Result<Issue> add_issue(AppState& state, const NewIssue& issue, std::stop_token stop) {
  return state::create_issue(state, issue, stop);
}
// Changes the parts of an issue that are replaced whole. The issue named by number and by id must
// count as one to its writers, which is why the key is handed to the shared operation and no
// request is made from here.
Result<Issue> update_issue(AppState& state, const UpdateIssueArgs& args, std::stop_token stop) {
  // Checked before anything is sent, so a change that mixes parts is refused whole:
  // {"title":"B","description":"x"} leaves the title as it was. The check belongs to the tool and
  // not to state::change_issue, because the window's update_issue does set descriptions. The text
  // is made a std::string so that std::unexpected holds a string and not a pointer.
  if (args.change.description.given()) return std::unexpected(std::string(issue_description_refused));
  return state::change_issue(state, args.issue, args.change, stop);
}
// An edit depends on the text it is applied to, so the operation reads the issue before saving it:
// for an id the tests expect a GET and then a PUT, where a new title sends the PUT alone. That
// read has to follow the save of any earlier change, or one of the two would be lost.
Result<Edited> edit_issue(AppState& state, const EditIssueArgs& args, std::stop_token stop) {
  return state::edit_issue_description(state, args.issue, args.edits, stop);
}
// The delete's outcome goes through removed_answer, as in the two other removals below, so the
// three tools answer with the same Removed record.
Result<Removed> remove_issue(AppState& state, const IssueArgs& args, std::stop_token stop) {
  return removed_answer(state::delete_issue(state, args.issue, stop));
}
// Shares asked_size with list_issues, so both listings fall back to the same page size. The cursor
// belongs to the listing of this one issue's threads.
Result<IssueCommentPage> list_issue_comments(AppState& state, const CommentsArgs& args, std::stop_token stop) {
  return state::fetch_issue_comments(state, args.issue, args.cursor, asked_size(args.limit), stop);
}
// An absent reply_to is what opens a new thread; it is passed on as an optional, so keep it apart
// from an empty id. The length told in the field's description is not checked here.
Result<IssueComment> comment_on_issue(AppState& state, const CommentArgs& args, std::stop_token stop) {
  return state::create_issue_comment(state, args.issue, args.body, args.reply_to, stop);
}
// A comment is found by its own id alone, so no issue is asked for or passed on.
Result<IssueComment> update_issue_comment(AppState& state, const EditCommentArgs& args, std::stop_token stop) {
  return state::change_issue_comment(state, args.id, args.body, stop);
}
// Who may remove a comment is described to the client in the tool's row, but not decided here: a
// refusal comes back as the operation's error.
Result<Removed> remove_issue_comment(AppState& state, const CommentIdArgs& args, std::stop_token stop) {
  return removed_answer(state::delete_issue_comment(state, args.id, stop));
}
// Takes no argument record, so its row uses the form of tool<> that names only the answer and the
// function. Giving it arguments would mean changing both the signature and the row.
Result<IssueLabels> list_issue_labels(AppState& state, std::stop_token stop) {
  auto labels = state::fetch_issue_labels(state, stop);
  // Has to come before the dereference below, since reading the value of a result that holds an
  // error is undefined. The error's text is moved on unchanged.
  if (!labels) return std::unexpected(std::move(labels.error()));
  // Wraps the list in a record, so the answer is an object, {"labels":[...]}, and not a bare
  // array. With no labels it is still that object, holding an empty list.
  return IssueLabels{std::move(*labels)};
}
// The name goes on as given; its length and uniqueness are stated in the argument's description
// and not tested here.
Result<IssueLabel> add_issue_label(AppState& state, const LabelNameArgs& args, std::stop_token stop) {
  return state::create_issue_label(state, args.name, stop);
}
// The id picks the label and the name is its new one. Both are strings, so swapping them would
// compile.
Result<IssueLabel> rename_issue_label(AppState& state, const RenameLabelArgs& args, std::stop_token stop) {
  return state::change_issue_label_name(state, args.id, args.name, stop);
}
// Takes a label's id, not its name: a client that knows only "Bug" has to find the id with
// list_issue_labels first.
Result<Removed> remove_issue_label(AppState& state, const LabelArgs& args, std::stop_token stop) {
  return removed_answer(state::delete_issue_label(state, args.id, stop));
}

}  // namespace

// clang-format off
const Tool issues_tools_rows[] = {
    tool<IssuesArgs, IssuePage, &list_issues>("list_issues", "A page of the org's issues, its pieces of work, by status (backlog, todo, in-progress, in-review, then the closed: done, canceled), then priority (urgent, high, medium, low, none), then newest first: each with its number (#42), title, description (markdown), status, priority, assignee (a user id from list_org_members, or null), due day, labels, its `parent` (the issue it is a step of, or null), its `project` (or null), the `ideas` it carries out, its `subIssues` progress (done of all but the canceled), who made it, and when it started and completed. Keep to `statuses` (the backlog is [\"backlog\"]; what is open is backlog, todo, in-progress and in-review), `priorities`, an `assignee` (\"me\" for the user, \"none\" for no one's, or a user id), a `label`, a `parent` (\"12\" for #12's sub-issues, \"none\" for the top-level issues), a `project` (an id from list_projects, \"none\" for those of no project), or the issues holding every word of `search`. \"What's on my plate\" is assignee \"me\" with the open statuses. Page with `cursor` set to the previous page's `next` (null after the last page)."),
    tool<IssueArgs, Issue, &get_issue>("get_issue", "One of the org's issues, by its id or its number (\"42\" for #42)."),
    tool<NewIssue, Issue, &add_issue>("add_issue", "Adds an issue, a piece of work for the org, made by the user and numbered the org's next (#42): a one-line `title` (what is to be done), a `description` in markdown (what it takes), a `status` (the backlog when left out), a `priority` (none when left out), an `assigneeId` (who does it: a user id from list_org_members; for a name, match it to a member's email, and ask when unsure), a `dueOn` day (\"2026-11-02\"), its `labelIds` (from list_issue_labels), a `projectId` (from list_projects) for the project it belongs to, its `ideaIds` (from list_ideas: the ideas it carries out, so the Ideas board shows who is on them), and a `parentId` (\"12\" for #12) to make it a sub-issue, a step of a larger one: break a large issue into its steps this way, one add_issue each. Returns the issue."),
    tool<UpdateIssueArgs, Issue, &update_issue>("update_issue", "Changes an issue (by its id or its number, \"42\" for #42): its `title`, `status` (moving it to done or canceled closes it; back to an open status reopens it), `priority`, `assigneeId`, `dueOn`, all its `labelIds`, all its `ideaIds` (the ideas it carries out; to link one more, give those it has with it), its `projectId`, or its `parentId` (the issue it is a step of: never one of its own sub-issues, at most 5 levels deep), each given in place of what it had, each left out kept; null takes off an assignee, a due day, a project or a parent. Its description is changed with edit_issue, never here. Returns the issue."),
    tool<EditIssueArgs, Edited, &edit_issue>("edit_issue", "Edits an issue's description (by its id or its number, \"42\" for #42), as a file is edited: each of `edits` names a piece of the description exactly as it stands now (`old`, read with get_issue; with enough around it to stand only once, or `all` for every place) and what goes in its place (`new`; empty to take it out), made in turn. Give only what changes, never the description again. To write one where there is none, a single edit with an empty `old`. A piece not there, or there more than once, is refused and nothing changes: read it again and give it exactly. Returns the changes made."),
    tool<IssueArgs, Removed, &remove_issue>("remove_issue", "Removes an issue (by its id or its number); its number is never given again. To give up on one, set its status to canceled instead. Only when the user asks to delete it."),
    tool<CommentsArgs, IssueCommentPage, &list_issue_comments>("list_issue_comments", "A page of the threads on an issue (by its id or its number, \"42\" for #42), oldest first: each comment opening one with its `replies`, oldest first, each with its text (markdown), who wrote it (a user id from list_org_members) and when (`updatedAt` past `createdAt` once edited). Page with `cursor` set to the previous page's `next` (null after the last page)."),
    tool<CommentArgs, IssueComment, &comment_on_issue>("comment_on_issue", "Comments on an issue (by its id or its number), as the user, in markdown: the work's discussion, a question, an update. Opens a thread, or replies in one with `replyTo` (the id of the comment opening it). Only what the user asks you to say, in their voice. Returns the comment."),
    tool<EditCommentArgs, IssueComment, &update_issue_comment>("update_issue_comment", "Puts a new text in place of one of the user's own comments (only its writer edits a comment). Returns the comment."),
    tool<CommentIdArgs, Removed, &remove_issue_comment>("remove_issue_comment", "Removes a comment: the user's own, or anyone's for an org's admin. Only when the user asks."),
    tool<IssueLabels, &list_issue_labels>("list_issue_labels", "The org's issue labels, by name: its names for kinds of issues (\"Bug\", \"Design\"), apart from the leads' tags (list_tags) and the content tags (list_content_tags)."),
    tool<LabelNameArgs, IssueLabel, &add_issue_label>("add_issue_label", "Adds an issue label. Returns the label."),
    tool<RenameLabelArgs, IssueLabel, &rename_issue_label>("rename_issue_label", "Renames an issue label. Returns the label."),
    tool<LabelArgs, Removed, &remove_issue_label>("remove_issue_label", "Removes an issue label, and takes it off every issue that has it. Only when the user asks."),
};
// clang-format on

}  // namespace issues

// Gathers the rows under a name in the tools' namespace, outside `issues`. A function above
// becomes a tool only through its row, so one without a row is not in this table. It is defined
// after the rows in the same source file, which keeps their initialization ahead of its own.
const ToolTable issues_tools{issues::issues_tools_rows};

}  // namespace plovern_lib::mcp
