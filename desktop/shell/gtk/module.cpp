// The entry of the GTK shell's module: the executable loads this file only in
// the desktop mode with a display, so that the relays and the headless shell
// never map GTK's and WebKitGTK's libraries.
#include <algorithm>
#include <array>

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
  // Copied into the module as it is compiled: `app_version` itself is a
  // shared variable, which the loader binds to the executable's copy.
  static constexpr auto built = [] {
    std::array<char, plovern_lib::app_version.size() + 1> text{};
    std::copy(plovern_lib::app_version.begin(), plovern_lib::app_version.end(), text.begin());
    return text;
  }();
  return built.data();
}
