// The tools of annotations on pull requests: lines highlighted with a
// comment or none, and the replies in their threads.
#include "desktop/state/annotations.h"

#include "desktop/mcp/answers.h"
#include "desktop/mcp/rows.h"
#include "desktop/mcp/tools.h"
#include "json/record.h"

namespace plovern_lib::mcp::annotations {

using remote::annotations::NewAnnotation;

// Names one pull request. Both fields are required and the record is closed, so a call with a
// field missing or a key too many is refused before its handler runs; the 0 here is only the value
// before reading, never what an omission means.
struct PullArgs {
  std::string repository_id;
  std::uint32_t number = 0;
};
// The lines and their comment stay nested under `annotation`, not beside the pull request's
// fields: {"repositoryId": "…", "number": 118, "annotation": {…}}. That inner record is handed
// whole to the state, so its own keys are described with NewAnnotation rather than here.
struct AnnotateArgs {
  std::string repository_id;
  std::uint32_t number = 0;
  NewAnnotation annotation;
};
// An optional has one empty state, so a `body` left out and a `body` of null reach edit_annotation
// alike, and both take the comment away. An agent that means to keep the text has to send it
// again.
struct CommentArgs {
  std::string annotation;
  std::optional<std::string> body;
};
// Serves both directions with one tool. `resolved` is required, so a call that forgets it is
// refused instead of quietly reopening the thread through the false it starts with.
struct ResolveArgs {
  std::string annotation;
  bool resolved = false;
};
// An annotation's id is enough to find it: no tool that acts on an existing annotation asks for
// the repository or the number again.
struct AnnotationArgs {
  std::string annotation;
};
// Unlike CommentArgs, `body` is a plain string: a highlight may stand without words, but a reply
// can't, so null or a missing body is refused while the arguments are read.
struct ReplyArgs {
  std::string annotation;
  std::string body;
};
// The reply is found by its own id, without the annotation it stands under; passing an
// annotation's id as `reply` would still read as a valid string, which is why the two keys have
// different names and descriptions.
struct EditReplyArgs {
  std::string reply;
  std::string body;
};
struct ReplyIdArgs {
  std::string reply;
};

namespace texts {
// These texts are shared by the records below, so an agent is told the same source for the same id
// whichever tool it looks at. A changed wording here changes the schema of each tool that takes
// the field.
inline constexpr std::string_view repository_id = "The repository the PR is on, its id as search_pull_requests gives it.";
inline constexpr std::string_view number = "The PR's number: 118 for acme/app#118.";
inline constexpr std::string_view annotation = "The annotation's id, as list_pull_request_annotations gives it.";
inline constexpr std::string_view reply =
    "The reply's id, as list_pull_request_annotations gives it in an annotation's `replies`.";
}  // namespace texts

}  // namespace plovern_lib::mcp::annotations

namespace plovern_core::json {
namespace mcp_annotations = plovern_lib::mcp::annotations;
// A specialisation has to be declared before its first use, so the descriptions stand above the
// codecs and the tool table. Each `field` ties a JSON key to a member, `repositoryId` to
// `repository_id` here, and `closed` refuses keys that aren't listed.
template <>
inline constexpr auto description<mcp_annotations::PullArgs> = record<mcp_annotations::PullArgs>(
    "plovern_lib::mcp::annotations::PullArgs", closed, "",
    field("repositoryId", &mcp_annotations::PullArgs::repository_id, required, mcp_annotations::texts::repository_id),
    field("number", &mcp_annotations::PullArgs::number, required, mcp_annotations::texts::number));
template <>
inline constexpr auto description<mcp_annotations::AnnotateArgs> = record<mcp_annotations::AnnotateArgs>(
    "plovern_lib::mcp::annotations::AnnotateArgs", closed, "",
    field("repositoryId", &mcp_annotations::AnnotateArgs::repository_id, required, mcp_annotations::texts::repository_id),
    field("number", &mcp_annotations::AnnotateArgs::number, required, mcp_annotations::texts::number),
    field("annotation", &mcp_annotations::AnnotateArgs::annotation, required, "The lines, and the comment on them, if any."));
// `body` is the one optional field among this file's records; the others are required, so their
// handlers can use them without asking whether they were sent.
template <>
inline constexpr auto description<mcp_annotations::CommentArgs> = record<mcp_annotations::CommentArgs>(
    "plovern_lib::mcp::annotations::CommentArgs", closed, "",
    field("annotation", &mcp_annotations::CommentArgs::annotation, required, mcp_annotations::texts::annotation),
    field("body", &mcp_annotations::CommentArgs::body, optional,
          "Its new comment, in markdown, up to 10,000 characters; null to only highlight its lines."));
template <>
inline constexpr auto description<mcp_annotations::ResolveArgs> = record<mcp_annotations::ResolveArgs>(
    "plovern_lib::mcp::annotations::ResolveArgs", closed, "",
    field("annotation", &mcp_annotations::ResolveArgs::annotation, required, mcp_annotations::texts::annotation),
    field("resolved", &mcp_annotations::ResolveArgs::resolved, required, "True to resolve it, false to open it again."));
template <>
inline constexpr auto description<mcp_annotations::AnnotationArgs> = record<mcp_annotations::AnnotationArgs>(
    "plovern_lib::mcp::annotations::AnnotationArgs", closed, "",
    field("annotation", &mcp_annotations::AnnotationArgs::annotation, required, mcp_annotations::texts::annotation));
// The length stands in the text the agent reads; the field itself only asks for a string, and
// reply_to_annotation passes it on as it came.
template <>
inline constexpr auto description<mcp_annotations::ReplyArgs> = record<mcp_annotations::ReplyArgs>(
    "plovern_lib::mcp::annotations::ReplyArgs", closed, "",
    field("annotation", &mcp_annotations::ReplyArgs::annotation, required, mcp_annotations::texts::annotation),
    field("body", &mcp_annotations::ReplyArgs::body, required, "The reply, in markdown, 1 to 10,000 characters."));
template <>
inline constexpr auto description<mcp_annotations::EditReplyArgs> = record<mcp_annotations::EditReplyArgs>(
    "plovern_lib::mcp::annotations::EditReplyArgs", closed, "",
    field("reply", &mcp_annotations::EditReplyArgs::reply, required, mcp_annotations::texts::reply),
    field("body", &mcp_annotations::EditReplyArgs::body, required, "Its new text, in markdown, 1 to 10,000 characters."));
template <>
inline constexpr auto description<mcp_annotations::ReplyIdArgs> = record<mcp_annotations::ReplyIdArgs>(
    "plovern_lib::mcp::annotations::ReplyIdArgs", closed, "",
    field("reply", &mcp_annotations::ReplyIdArgs::reply, required, mcp_annotations::texts::reply));
// Each record described above has its codec here, after its description. There is no
// PLOVERN_JSON_CODEC_DECLARE as in answers.h, since these records are used in this file alone; one
// moved to a header for sharing would need it there.
PLOVERN_JSON_CODEC(mcp_annotations::PullArgs);
PLOVERN_JSON_CODEC(mcp_annotations::AnnotateArgs);
PLOVERN_JSON_CODEC(mcp_annotations::CommentArgs);
PLOVERN_JSON_CODEC(mcp_annotations::ResolveArgs);
PLOVERN_JSON_CODEC(mcp_annotations::AnnotationArgs);
PLOVERN_JSON_CODEC(mcp_annotations::ReplyArgs);
PLOVERN_JSON_CODEC(mcp_annotations::EditReplyArgs);
PLOVERN_JSON_CODEC(mcp_annotations::ReplyIdArgs);
}  // namespace plovern_core::json

namespace plovern_lib::mcp::annotations {

namespace {

using state::Annotation;
using state::Annotations;
using state::Reply;

// Tests whether the call failed, not the bool inside: a Result holding false passes the first line
// and becomes Removed{false}, a normal answer saying that nothing matched. Only a failure travels
// on as an error.
Result<Removed> removed_or_not(Result<bool> removed) {
  if (!removed) return std::unexpected(std::move(removed.error()));
  return Removed{*removed};
}

// The handlers share this shape because the table at the end gives them to `tool` as template
// arguments. Their arguments arrive already read into the record, and `stop` is handed on so that
// a cancelled call can end the work beneath it.
Result<Annotations> list_pull_request_annotations(AppState& s, const PullArgs& a, std::stop_token stop) {
  return state::fetch_pull_annotations(s, a.repository_id, a.number, stop);
}
Result<Annotation> annotate_pull_request(AppState& s, const AnnotateArgs& a, std::stop_token stop) {
  return state::create_annotation(s, a.repository_id, a.number, a.annotation, stop);
}
// Replaces the comment whole, never merges it: an empty optional goes through as it is and leaves
// only the highlight.
Result<Annotation> edit_annotation(AppState& s, const CommentArgs& a, std::stop_token stop) {
  return state::change_annotation_body(s, a.annotation, a.body, stop);
}
Result<Annotation> resolve_annotation(AppState& s, const ResolveArgs& a, std::stop_token stop) {
  return state::set_annotation_resolved(s, a.annotation, a.resolved, stop);
}
// The state answers with a bare bool; wrapping it in Removed gives the agent an object with a
// named key, {"removed":true}, as the other removals do.
Result<Removed> remove_annotation(AppState& s, const AnnotationArgs& a, std::stop_token stop) {
  return removed_or_not(state::delete_annotation(s, a.annotation, stop));
}
Result<Reply> reply_to_annotation(AppState& s, const ReplyArgs& a, std::stop_token stop) {
  return state::create_annotation_reply(s, a.annotation, a.body, stop);
}
// Answers with the reply alone, as reply_to_annotation does, not with the thread around it; the
// whole thread comes from list_pull_request_annotations.
Result<Reply> edit_annotation_reply(AppState& s, const EditReplyArgs& a, std::stop_token stop) {
  return state::change_annotation_reply(s, a.reply, a.body, stop);
}
// Takes away one reply by its id and leaves the annotation to remove_annotation, which takes the
// whole thread with it.
Result<Removed> remove_annotation_reply(AppState& s, const ReplyIdArgs& a, std::stop_token stop) {
  return removed_or_not(state::delete_annotation_reply(s, a.reply, stop));
}

}  // namespace
}  // namespace plovern_lib::mcp::annotations

namespace plovern_lib::mcp {

// clang-format off
const Tool annotations_tools_rows[] = {
    tool<annotations::PullArgs, state::Annotations, &annotations::list_pull_request_annotations>("list_pull_request_annotations", "The annotations on a pull request's lines (by its `repositoryId` and `number`), oldest first: lines of a changed file the org's members highlighted, each with its `path`, `side` (\"head\": lines after the change, numbered as the head reads; \"base\": lines taken out, numbered as the base reads), `startLine` and `endLine`, the `commit` it was made at (outdated once the PR's head or base moved past it), its `body` (a comment, or null when only highlighted), who made it, whether and by whom it is resolved, and its thread's `replies`, oldest first. They stay in Plovern, never on GitHub."),
    tool<annotations::AnnotateArgs, state::Annotation, &annotations::annotate_pull_request>("annotate_pull_request", "Highlights lines of a pull request's changed file (by its `repositoryId` and `number`), with a comment in markdown or none, as the user: its `path`, `side` (\"head\" for lines after the change, \"base\" for lines taken out), `startLine` to `endLine` (at most 1,000 lines) and the `commit` that side is at now (list_pull_request_files' `headSha` for \"head\", `baseSha` for \"base\"). The whole org sees it; it is never posted to GitHub. Only when the user asks. Returns the annotation."),
    tool<annotations::CommentArgs, state::Annotation, &annotations::edit_annotation>("edit_annotation", "Puts a new comment (markdown) in place of an annotation's, or none (`body` null) to only highlight its lines: the user's own annotations only. Returns the annotation, with its replies."),
    tool<annotations::ResolveArgs, state::Annotation, &annotations::resolve_annotation>("resolve_annotation", "Resolves an annotation's thread (`resolved` true), or opens it again (false): any member's. Returns the annotation, with who resolved it and when."),
    tool<annotations::AnnotationArgs, Removed, &annotations::remove_annotation>("remove_annotation", "Removes an annotation and every reply in its thread: the user's own, or as an admin anyone's. Only when the user asks."),
    tool<annotations::ReplyArgs, state::Reply, &annotations::reply_to_annotation>("reply_to_annotation", "Replies under an annotation, in its thread, as the user: markdown, 1 to 10,000 characters. Only when the user asks. Returns the reply."),
    tool<annotations::EditReplyArgs, state::Reply, &annotations::edit_annotation_reply>("edit_annotation_reply", "Puts a new text (markdown) in place of a reply under an annotation: the user's own replies only. Returns the reply."),
    tool<annotations::ReplyIdArgs, Removed, &annotations::remove_annotation_reply>("remove_annotation_reply", "Removes a reply under an annotation: the user's own, or as an admin anyone's. Only when the user asks."),
};
// clang-format on
const ToolTable annotations_tools{annotations_tools_rows};

}  // namespace plovern_lib::mcp
