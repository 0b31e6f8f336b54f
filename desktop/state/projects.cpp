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
constexpr Missing no_project{"no such project"};
}  // namespace

Result<plovern_core::issues::ProjectPage> fetch_project_page(
    AppState& state, const std::vector<plovern_core::issues::ProjectStatus>& statuses,
    const std::optional<std::string>& from, std::uint32_t limit, std::stop_token stop) {
  return call_at(state, projects::project_page_path(statuses, from, std::clamp<std::uint32_t>(limit, 1, 100)),
                 {"", false}, {}, [&](const cloud::OrgSession& session, std::string_view at) {
                   return projects::request_project_page(session, at, stop);
                 });
}

Result<Project> fetch_project(AppState& state, std::string_view project_id, std::stop_token stop) {
  return call_at(state, projects::project_path(project_id), no_project, {},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return projects::request_project(session, cloud::Method::get, at, std::nullopt, stop);
                 });
}

Result<Project> create_project(AppState& state, const projects::NewProject& project, std::stop_token stop) {
  return call_at(state, std::string("/projects"), {"", false}, {Topic::projects},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return projects::request_project(session, cloud::Method::post, at, json::to_json(project), stop);
                 });
}

Result<plovern_core::edits::Edited> edit_project_description(AppState& state, std::string_view project_id,
                                                             const std::vector<plovern_core::edits::Edit>& edits,
                                                             std::stop_token stop) {
  return edit_description(
      state, edit_keys::project(project_id), edits, stop,
      [&]() -> Result<std::optional<std::string>> {
        auto project = fetch_project(state, project_id, stop);
        if (!project) return std::unexpected(std::move(project.error()));
        return std::move(project->description);
      },
      [&](json::Patch<std::string> description) -> Result<void> {
        projects::ProjectChange change;
        change.description = std::move(description);
        auto changed = change_project(state, project_id, change, stop);
        if (!changed) return std::unexpected(std::move(changed.error()));
        return {};
      });
}

Result<bool> delete_project(AppState& state, std::string_view project_id, std::stop_token stop) {
  return remove_at(state, projects::project_path(project_id), {Topic::projects, Topic::issues}, stop);
}

Result<plovern_core::issues::Project> change_project(AppState& state, std::string_view project_id,
                                                     const projects::ProjectChange& change, std::stop_token stop) {
  return edit_keys::holding(state, edit_keys::project(project_id), stop, [&] {
    return call_at(state, projects::project_path(project_id), no_project, {Topic::projects, Topic::issues},
                   [&](const cloud::OrgSession& session, std::string_view at) {
                     return projects::request_project(session, cloud::Method::put, at, json::to_json(change), stop);
                   });
  });
}

}  // namespace plovern_lib::state
