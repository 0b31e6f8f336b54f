#include "desktop/state/projects.h"

#include "desktop/state/work_items.h"
#include "json/record.h"

namespace plovern_lib::state {

namespace projects = remote::projects;
namespace json = plovern_core::json;

Result<bool> delete_project(AppState& state, std::string_view project_id, std::stop_token stop) {
  return remove_at(state, projects::project_path(project_id), {Topic::projects, Topic::issues}, stop);
}

Result<plovern_core::issues::Project> change_project(AppState& state, std::string_view project_id,
                                                     const projects::ProjectChange& change, std::stop_token stop) {
  return call_at(state, projects::project_path(project_id), {"no such project"}, {Topic::projects, Topic::issues},
                 [&](const cloud::OrgSession& session, std::string_view at) {
                   return projects::request_project(session, cloud::Method::put, at, json::to_json(change), stop);
                 });
}

}  // namespace plovern_lib::state
