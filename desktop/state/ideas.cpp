/*
 * Carries out the Ideas board's operations as requests in the signed-in org's session, and tells
 * the window of the changed topic only once a change has succeeded. Ids are first made into
 * request paths; an id that cannot form one gives no path, which is answered like a missing item.
 * Most calls go through `call_at` or `remove_at`, writes to an existing idea through
 * `put_board_idea`, and whole group lists through `board_groups_at`. Changing an idea's fields and
 * editing its text hold the same key, so within this process they take turns.
 */
#include "desktop/state/ideas.h"

#include "desktop/remote/issues.h"
#include "desktop/state/description_edit.h"
#include "desktop/state/edit_keys.h"
#include "desktop/state/work_items.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace board = remote::ideas;
using cloud::Method;
using plovern_core::json::Json;

namespace {

// Each sentence serves two cases: an id that cannot form a path, and a 404 from the server.
constexpr Missing board_no_idea{"no such idea"};
constexpr Missing board_no_comment{"no such comment"};
constexpr Missing board_no_group{"no such group"};
constexpr Missing board_no_tag{"no such tag"};
// A 404 keeps the server's own sentence: the board's collections always exist.
constexpr Missing board_server_words{"", false};

// Groups and tags are both created and renamed with this same body, for example {"name":"Later"}.
Json board_name_body(std::string_view name) {
  return Json{{"name", std::string(name)}};
}

// An idea read or written through the calls that answer none for a 404.
Result<Idea> board_idea_or_missing(Result<std::optional<Idea>> outcome) {
  // There are three outcomes: a failed call keeps its error, a call that succeeded with nothing
  // inside means a 404 and becomes "no such idea", and otherwise the idea is handed on.
  if (!outcome) return std::unexpected(std::move(outcome.error()));
  if (!*outcome) return std::unexpected(std::string(board_no_idea.missing));
  return std::move(**outcome);
}

// For callers that already have a session, such as an edit holding the idea's key. Without a path
// it answers "no such idea" and sends nothing, and a failed save gives no notice.
Result<Idea> put_board_idea(AppState& state, const cloud::OrgSession& session,
                            const std::optional<std::string>& path, Json body, std::stop_token stop) {
  if (!path) return std::unexpected(std::string(board_no_idea.missing));
  auto idea = board_idea_or_missing(board::put_idea_call(session, *path, std::move(body), stop));
  if (idea) state.notify_changed({Topic::ideas});
  return idea;
}
// For callers without a session. The session is checked before the path, so someone signed out is
// told that first, even when the id is unusable.
Result<Idea> put_board_idea(AppState& state, const std::optional<std::string>& path, Json body,
                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return put_board_idea(state, *session, path, std::move(body), stop);
}

// The save of an edit that holds the idea's key.
Result<Idea> put_idea_change(AppState& state, const cloud::OrgSession& session, std::string_view id,
                             const board::IdeaChange& change, std::stop_token stop) {
  return put_board_idea(state, session, board::idea_path(id), plovern_core::json::to_json(change), stop);
}

// Creating and renaming differ only in path, method and wording, all chosen by the caller. The
// notice names the ideas topic, as groups have none of their own here.
Result<IdeaGroup> send_board_group(AppState& state, const std::optional<std::string>& path, Missing wording,
                                   Method method, std::string_view name, std::stop_token stop) {
  return call_at(state, path, wording, {Topic::ideas},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return board::request_idea_group(session, method, at, board_name_body(name), stop);
                 });
}

// Works like `send_board_group`, but a tag's change is told under the content tags topic.
Result<ContentTag> send_board_tag(AppState& state, const std::optional<std::string>& path, Missing wording,
                                  Method method, std::string_view name, std::stop_token stop) {
  return call_at(state, path, wording, {Topic::content_tags},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return board::request_content_tag(session, method, at, board_name_body(name), stop);
                 });
}

// Serves both reading and reordering, since both answer with the full list of groups. Its paths
// are fixed, so unlike the calls by id it needs no check for a missing path.
Result<std::vector<IdeaGroup>> board_groups_at(AppState& state, Method method, std::string_view path,
                                               board::OptionalBody body, const cloud::Topics& topics,
                                               std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  auto groups = board::request_groups(*session, method, path, std::move(body), stop);
  // Empty topics mark a plain read, which must not tell the window that something changed.
  if (groups && !topics.empty()) state.notify_changed(topics);
  return groups;
}

}  // namespace

// The limit is brought inside its range before the request, so 0 asks for 1 idea and 500 for 100.
// `from` is passed on as given.
Result<IdeaPage> ideas_page(AppState& state, const cloud::IdeaFilter& filter,
                            const std::optional<std::string>& from, std::uint32_t limit,
                            std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return cloud::list_ideas_page(*session, filter, from, cloud::clamp_page_limit(limit), stop);
}

// A plain read: it takes no key and gives no notice.
Result<Idea> load_idea(AppState& state, std::string_view id, std::stop_token stop) {
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return board_idea_or_missing(board::fetch_idea(*session, id, stop));
}

// The path is fixed, so a 404 cannot mean a bad id, and the server's own sentence is kept.
Result<Idea> add_idea(AppState& state, const board::NewIdea& idea, std::stop_token stop) {
  return call_at(state, std::string("/ideas"), board_server_words, {Topic::ideas},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return cloud::request_org_json<Idea>(session, Method::post, at,
                                                        plovern_core::json::to_json(idea), stop);
                 });
}

Result<Idea> send_idea_change(AppState& state, std::string_view id, const board::IdeaChange& change,
                              std::stop_token stop) {
  // Takes the same key as `edit_idea_text`. Without it, a change could land between that edit's
  // read and its write and then be overwritten by the older text.
  return edit_keys::holding_in_org(
      state, edit_keys::of(edit_keys::idea, id), stop,
      [&](const cloud::OrgSession& session) { return put_idea_change(state, session, id, change, stop); });
}

// The target group travels in the body and not in the path, so only the idea's id can fail to form
// one. No key is held, as the request carries just a group and an index and none of the idea's
// text.
Result<Idea> move_idea(AppState& state, std::string_view id, std::string_view group_id, std::uint32_t index,
                       std::stop_token stop) {
  return put_board_idea(state, board::idea_place_path(id),
                        Json{{"groupId", std::string(group_id)}, {"index", index}}, stop);
}

Result<bool> remove_idea(AppState& state, std::string_view id, std::stop_token stop) {
  return remove_at(state, board::idea_path(id), {Topic::ideas}, stop);
}

Result<plovern_core::edits::Edited> edit_idea_text(AppState& state, std::string_view id,
                                                   const std::vector<plovern_core::edits::Edit>& edits,
                                                   std::stop_token stop) {
  // The key is held over both callbacks: the first reads the current text, and the second saves
  // the text with the edits made.
  return edit_held_text(
      state, edit_keys::of(edit_keys::idea, id), edits, stop,
      [&](const cloud::OrgSession& session) -> Result<std::string> {
        auto idea = board_idea_or_missing(board::fetch_idea(session, id, stop));
        if (!idea) return std::unexpected(std::move(idea.error()));
        // Only the body is needed from the idea just fetched, so it is moved out and the rest is
        // dropped.
        return std::move(idea->body);
      },
      [&](const cloud::OrgSession& session, std::string body) -> Result<void> {
        // Only the body is set, so the save leaves the idea's other fields out of the request and
        // cannot put back old values for them.
        board::IdeaChange change;
        change.body = std::move(body);
        // Calls `put_idea_change` directly because the key is already held here;
        // `send_idea_change` would ask for the same key again.
        auto changed = put_idea_change(state, session, id, change, stop);
        if (!changed) return std::unexpected(std::move(changed.error()));
        return {};
      });
}

Result<IdeaCommentPage> idea_comments(AppState& state, std::string_view idea_id,
                                      const std::optional<std::string>& from, std::uint32_t limit,
                                      std::stop_token stop) {
  // The starting point and the limit, brought into range, become part of the path. The empty
  // topics make this a read without a notice.
  return call_at(state, board::idea_comment_page_path(idea_id, from, cloud::clamp_page_limit(limit)),
                 board_no_idea, {}, [&](const cloud::OrgSession& session, std::string_view at) {
                   return board::request_idea_comment_page(session, at, stop);
                 });
}

// The body is built by the same function as an issue's comments, with `reply_to` deciding between
// a new thread and a reply. The notice is for the ideas topic, since comments have none of their
// own here.
Result<IdeaComment> comment_on_idea(AppState& state, std::string_view idea_id, std::string_view body,
                                    const std::optional<std::string>& reply_to, std::stop_token stop) {
  // A 404 keeps the server's own sentence; an id that cannot be a segment is
  // still the idea missing.
  return call_at(state, board::idea_comments_path(idea_id), {board_no_idea.missing, false}, {Topic::ideas},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return board::request_idea_comment(session, Method::post, at,
                                                      remote::issues::new_comment_body(body, reply_to), stop);
                 });
}

// The comment's id alone makes the path, so the caller need not know the idea, and a 404 speaks of
// the comment.
Result<IdeaComment> update_idea_comment(AppState& state, std::string_view comment_id, std::string_view body,
                                        std::stop_token stop) {
  return call_at(
      state, board::idea_comment_path(comment_id), board_no_comment, {Topic::ideas},
      [&](const cloud::OrgSession& session, std::string_view at) {
        return board::request_idea_comment(session, Method::put, at, Json{{"body", std::string(body)}}, stop);
      });
}

Result<bool> remove_idea_comment(AppState& state, std::string_view comment_id, std::stop_token stop) {
  return remove_at(state, board::idea_comment_path(comment_id), {Topic::ideas}, stop);
}

Result<std::vector<IdeaGroup>> idea_groups(AppState& state, std::stop_token stop) {
  return board_groups_at(state, Method::get, "/idea-groups", std::nullopt, {}, stop);
}

Result<IdeaGroup> add_idea_group(AppState& state, std::string_view name, std::stop_token stop) {
  return send_board_group(state, std::string("/idea-groups"), board_server_words, Method::post, name, stop);
}

Result<IdeaGroup> rename_idea_group(AppState& state, std::string_view id, std::string_view name,
                                    std::stop_token stop) {
  return send_board_group(state, board::idea_group_path(id), board_no_group, Method::put, name, stop);
}

// The order of `ids` is the message itself: {"g2","g1"} goes out as {"ids":["g2","g1"]}. The
// window is told only if the server accepts it.
Result<std::vector<IdeaGroup>> order_idea_groups(AppState& state, const std::vector<std::string>& ids,
                                                 std::stop_token stop) {
  return board_groups_at(state, Method::put, "/idea-groups/order", Json{{"ids", ids}}, {Topic::ideas}, stop);
}

// Told as a change of the ideas, like the other group operations.
Result<bool> remove_idea_group(AppState& state, std::string_view id, std::stop_token stop) {
  return remove_at(state, board::idea_group_path(id), {Topic::ideas}, stop);
}

// The callback ignores the path it is handed, because `request_content_tags` takes none. `call_at`
// is used here for its session check and its handling of a 404.
Result<std::vector<ContentTag>> content_tags(AppState& state, std::stop_token stop) {
  return call_at(state, std::string("/content-tags"), board_server_words, {},
                 [&](const cloud::OrgSession& session, std::string_view) {
                   return board::request_content_tags(session, stop);
                 });
}

Result<ContentTag> add_content_tag(AppState& state, std::string_view name, std::stop_token stop) {
  return send_board_tag(state, std::string("/content-tags"), board_server_words, Method::post, name, stop);
}

// Only the content tags topic is told, even though the request changes a name that already exists.
Result<ContentTag> rename_content_tag(AppState& state, std::string_view id, std::string_view name,
                                      std::stop_token stop) {
  return send_board_tag(state, board::content_tag_path(id), board_no_tag, Method::put, name, stop);
}

Result<bool> remove_content_tag(AppState& state, std::string_view id, std::stop_token stop) {
  return remove_at(state, board::content_tag_path(id), {Topic::content_tags}, stop);
}

}  // namespace plovern_lib::state
