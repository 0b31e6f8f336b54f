#pragma once

// The desktop mode: takes the single-instance guard, makes the fixed
// context, builds the shell (GTK when there is a display, else headless),
// runs the set-up step and the event loop, and ends through the exit step.

#include <string>
#include <vector>

#include "desktop/app/app.h"

namespace plovern_lib {

// Answers the process's exit code.
int run_app(std::vector<std::string> args);

void on_second_start(App& app, std::vector<std::string> args, std::string cwd);
void handle_window_event(App& app, std::string_view window, const shell::WindowEvent& event);
// Whether this process has a display to show a window on.
bool has_display();

}  // namespace plovern_lib
