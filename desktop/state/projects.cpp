/*
 * Reads and changes projects by handing a path, the sentence for a missing target, the topics to
 * announce and a request callback to shared helpers. The helpers supply the callback with the
 * session and path to use. Both ways of changing an existing project name the same edit key, so
 * that a description edit, which reads and then saves, and a plain change don't overlap. The
 * private get_project and put_project take a session from their caller, which lets one operation
 * read and save under the same one.
 */
#include "desktop/state/projects.h"

#include <algorithm>

#include "desktop/state/description_edit.h"
#include "desktop/state/edit_keys.h"
#include "desktop/state/work_items.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace projects = remote::projects;
namespace json = plovern_core::json;
using plovern_core::issues::Project;

namespace {

// Goes with the calls whose path names one project; reading a page and creating pass an empty one
// instead.
constexpr Missing no_project{"no such project"};

// The empty topic list means that a read announces nothing.
Result<Project> get_project(AppState& state, const cloud::OrgSession& session, std::string_view project_id,
                            std::stop_token stop) {
  return call_in(state, session, projects::project_path(project_id), no_project, {},
                 [&](const cloud::OrgSession& in, std::string_view at) {
                   // Uses the session and path given to the callback, not the outer ones, so
                   // call_in decides what each request runs with.
                   return projects::request_project(in, cloud::Method::get, at, std::nullopt, stop);
                 });
}

// The save of a writer that holds the project's key.
Result<Project> put_project(AppState& state, const cloud::OrgSession& session, std::string_view project_id,
                            const projects::ProjectChange& change, std::stop_token stop) {
  // Doesn't take the project's key itself: a new caller must hold it, or its save could land
  // between the read and the save of a description edit.
  return call_in(state, session, projects::project_path(project_id), no_project,
                 {Topic::projects, Topic::issues}, [&](const cloud::OrgSession& in, std::string_view at) {
                   return projects::request_project(in, cloud::Method::put, at, json::to_json(change), stop);
                 });
}

}  // namespace

Result<plovern_core::issues::ProjectPage> fetch_project_page(
    AppState& state, const std::vector<plovern_core::issues::ProjectStatus>& statuses,
    const std::optional<std::string>& from, std::uint32_t limit, std::stop_token stop) {
  // The limit is adjusted while the path is built, so a 0 is sent as 1 and a 500 as 100.
  return call_at(state, projects::project_page_path(statuses, from, std::clamp<std::uint32_t>(limit, 1, 100)),
                 {"", false}, {}, [&](const cloud::OrgSession& session, std::string_view at) {
                   return projects::request_project_page(session, at, stop);
                 });
}

Result<Project> fetch_project(AppState& state, std::string_view project_id, std::stop_token stop) {
  // get_project wants a session in hand, whereas the functions built on call_at receive theirs in
  // the callback.
  auto session = cloud::require_org_session(state.cloud);
  if (!session) return std::unexpected(std::move(session.error()));
  return get_project(state, *session, project_id, stop);
}

Result<Project> create_project(AppState& state, const projects::NewProject& project, std::stop_token stop) {
  // Posts to the collection, as a new project has no id yet. It announces projects alone, while
  // changing and deleting announce issues too.
  return call_at(state, std::string("/projects"), {"", false}, {Topic::projects},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return projects::request_project(session, cloud::Method::post, at, json::to_json(project),
                                                    stop);
                 });
}

Result<plovern_core::edits::Edited> edit_project_description(
    AppState& state, std::string_view project_id, const std::vector<plovern_core::edits::Edit>& edits,
    std::stop_token stop) {
  // Gets one callback to read the current text and one to save the new one, both bound to the same
  // project.
  return edit_description(
      state, edit_keys::of(edit_keys::project, project_id), edits, stop,
      [&](const cloud::OrgSession& session) -> Result<std::optional<std::string>> {
        // Asks the server for the text, so the edits apply to what is stored now and not to a copy
        // the caller held.
        auto project = get_project(state, session, project_id, stop);
        if (!project) return std::unexpected(std::move(project.error()));
        // The return type keeps a project without a description apart from a failed read.
        return std::move(project->description);
      },
      [&](const cloud::OrgSession& session, json::Patch<std::string> description) -> Result<void> {
        // With only the description set, the project's other parts are not sent, so this save
        // can't overwrite them.
        projects::ProjectChange change;
        change.description = std::move(description);
        auto changed = put_project(state, session, project_id, change, stop);
        // The project that comes back is dropped, since the editing helper wants only success or
        // the error.
        if (!changed) return std::unexpected(std::move(changed.error()));
        return {};
      });
}

Result<bool> delete_project(AppState& state, std::string_view project_id, std::stop_token stop) {
  return remove_at(state, projects::project_path(project_id), {Topic::projects, Topic::issues}, stop);
}

Result<plovern_core::issues::Project> change_project(AppState& state, std::string_view project_id,
                                                     const projects::ProjectChange& change,
                                                     std::stop_token stop) {
  // Takes the same key as edit_project_description, so this PUT waits for an edit in progress on
  // that project, and the session comes from the helper.
  return edit_keys::holding_in_org(state, edit_keys::of(edit_keys::project, project_id), stop,
                                   [&](const cloud::OrgSession& session) {
                                     return put_project(state, session, project_id, change, stop);
                                   });
}

}  // namespace plovern_lib::state
