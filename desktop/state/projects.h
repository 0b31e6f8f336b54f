#pragma once

// Changing and removing the organisation's projects.

#include <stop_token>
#include <string_view>

#include "desktop/remote/projects.h"
#include "desktop/result.h"

namespace plovern_lib {

class AppState;

namespace state {

// Tells the window of the projects and the issues that belonged to it.
Result<bool> delete_project(AppState& state, std::string_view project_id, std::stop_token stop = {});
// Sends only the parts the change gives (null for one taken off).
Result<plovern_core::issues::Project> change_project(AppState& state, std::string_view project_id,
                                                     const remote::projects::ProjectChange& change,
                                                     std::stop_token stop = {});

}  // namespace state
}  // namespace plovern_lib
