// The window's projects: the operations the project tools await too. The
// window's change may give a description, which the tools leave to
// edit_project.

#include "desktop/state/projects.h"

#include "desktop/commands/rows.h"

namespace plovern_lib::commands {

namespace {

using plovern_core::issues::ProjectStatus;

// The window reads 50 projects at a time.
constexpr std::uint32_t window_project_page = 50;

Result<plovern_core::issues::ProjectPage> window_projects(AppState& s, const std::vector<ProjectStatus>& statuses,
                                                          const std::optional<std::string>& from,
                                                          std::stop_token stop) {
  return state::fetch_project_page(s, statuses, from, window_project_page, stop);
}

constexpr Command projects_rows[] = {
    command<&window_projects>("projects", "statuses", "from"),
    command<&state::fetch_project>("project", "id"),
    command<&state::create_project>("add_project", "project"),
    command<&state::change_project>("update_project", "id", "change"),
    command<&state::delete_project>("remove_project", "id"),
};

}  // namespace

Table projects_commands() {
  return projects_rows;
}

}  // namespace plovern_lib::commands
