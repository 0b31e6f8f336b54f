#pragma once

// The shell on GTK 3 and WebKitGTK 4.1: the window "main" with the page
// served from the stored front end on the application's own page scheme,
// the window's own scheme `plovern` (answered off the main thread from the
// source handed to `set_scheme_source`), the page's command bridge, the tray
// icon as a StatusNotifierItem and the window-state file.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "desktop/app/config.h"
#include "desktop/shell/shell.h"

namespace plovern_lib::shell {

// The scheme of the application's own pages.
inline constexpr std::string_view page_scheme = "plovern-app";

// None when GTK cannot start (no display it can open). The window-state file
// lies in the data folder; the web view keeps its data and cache beside it,
// in "webview" (0700). Without a file, WebKit's default folders are used.
std::unique_ptr<Shell> make_gtk_shell(const AppContext& context, std::filesystem::path window_state_file);

// For tests: runs `script` in the main window's page and hands its result
// (as JSON text, or the error) to `done`, on the main thread.
void evaluate_in_page(Shell& shell, std::string script,
                      std::function<void(bool ok, std::string result)> done);
// For tests: loads `uri` in the main window as if the page navigated there.
void navigate_main_window(Shell& shell, const std::string& uri);
// For tests: writes a PNG picture of the page as shown.
void save_snapshot(Shell& shell, std::string path, std::function<void(bool ok)> done);
// For tests: the address the main window shows.
std::string main_window_uri(Shell& shell);

}  // namespace plovern_lib::shell
