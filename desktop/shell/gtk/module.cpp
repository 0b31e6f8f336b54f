// The entry of the GTK shell's module: the executable loads this file only in
// the desktop mode with a display, so that the relays and the headless shell
// never map GTK's and WebKitGTK's libraries.
#include "desktop/shell/gtk/gtk_shell.h"
#include "desktop/shell/gtk_module.h"

extern "C" __attribute__((visibility("default"))) plovern_lib::shell::Shell* plovern_make_gtk_shell(
    const plovern_lib::AppContext* context, const char* window_state_file) noexcept {
  try {
    return plovern_lib::shell::make_gtk_shell(*context, window_state_file).release();
  } catch (...) {
    return nullptr;
  }
}

extern "C" __attribute__((visibility("default"))) const char* plovern_gtk_module_version() noexcept {
  return plovern_lib::app_version.data();
}
