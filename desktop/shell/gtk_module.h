#pragma once

// The GTK shell lives in a module of its own ("plovern-gtk.so"), carried
// inside the executable and loaded only by the desktop mode when there is a
// display. The relays and the headless shell never map a GUI library, nor
// touch the module's bytes.

#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "desktop/app/config.h"
#include "desktop/shell/shell.h"

namespace plovern_lib::shell {

inline constexpr const char* gtk_module_name = "plovern-gtk.so";
// The module's entry: the shell, or null when GTK cannot start.
inline constexpr const char* gtk_module_entry = "plovern_make_gtk_shell";
using MakeGtkShell = Shell* (*)(const AppContext* context, const char* window_state_file) noexcept;
// The version the module was built as: an update replaces the executable
// alone, and a module of another build must not be handed its records.
inline constexpr const char* gtk_module_version_entry = "plovern_gtk_module_version";
using GtkModuleVersion = const char* (*)() noexcept;

struct LoadedShell {
  // None when the module could not be loaded or GTK could not start.
  std::unique_ptr<Shell> shell;
  // Why the module could not be loaded; empty when it was.
  std::string failure;
  // The module tried: its file, or its name when it was the executable's own.
  std::string module;
};

// Loads the module from the file `module`, by default from a copy in memory
// of the one inside the executable, and makes the GTK shell. The module stays
// loaded for the life of the process.
LoadedShell load_gtk_shell(const AppContext& context, const std::filesystem::path& window_state_file,
                           std::filesystem::path module = {});

// The bytes of the module inside the executable; empty where none was built in.
std::span<const std::byte> embedded_gtk_module();

}  // namespace plovern_lib::shell
