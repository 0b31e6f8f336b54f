#pragma once

// The organisation's projects: reading, adding, changing and removing them.

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/remote/projects.h"
#include "desktop/result.h"
#include "edits/edit.h"
#include "issues/project.h"

namespace plovern_lib {

class AppState;

namespace state {

// A page holds 1 to 100 projects: a limit outside is brought inside. Every
// status when the list is empty.
Result<plovern_core::issues::ProjectPage> fetch_project_page(
    AppState& state, const std::vector<plovern_core::issues::ProjectStatus>& statuses,
    const std::optional<std::string>& from, std::uint32_t limit, std::stop_token stop = {});
Result<plovern_core::issues::Project> fetch_project(AppState& state, std::string_view project_id,
                                                    std::stop_token stop = {});
// Tells the window of the projects.
Result<plovern_core::issues::Project> create_project(AppState& state, const remote::projects::NewProject& project,
                                                     std::stop_token stop = {});
// edit_project: as edit_issue_description, for a project's brief.
Result<plovern_core::edits::Edited> edit_project_description(AppState& state, std::string_view project_id,
                                                             const std::vector<plovern_core::edits::Edit>& edits,
                                                             std::stop_token stop = {});

// Tells the window of the projects and the issues that belonged to it.
Result<bool> delete_project(AppState& state, std::string_view project_id, std::stop_token stop = {});
// Sends only the parts the change gives (null for one taken off).
Result<plovern_core::issues::Project> change_project(AppState& state, std::string_view project_id,
                                                     const remote::projects::ProjectChange& change,
                                                     std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
