#pragma once

// The main window's showing and the tray icon with its menu.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/app/app.h"
#include "desktop/result.h"

namespace plovern_lib {

std::string_view light_mark_png();
std::string_view dark_mark_png();
// The tray image for a theme: the light mark on a dark theme, else the dark one.
std::string_view tray_image_for(std::optional<shell::Theme> theme);

struct PngSize {
  std::uint32_t width = 0, height = 0;
};
// The size from a PNG's header, or a sentence when it is not a PNG.
Result<PngSize> read_png_size(std::string_view png);

// Whether any argument, the program path included, is exactly "--hidden".
bool started_hidden(const std::vector<std::string>& args);
// Shows, restores and focuses the window "main"; failures are ignored.
void show_main_window(App& app);
// The menu: "open", a separator, "quit".
std::vector<shell::MenuItem> tray_menu_items();
Result<void> build_tray(App& app, const std::filesystem::path& data_folder);
void handle_tray_click(App& app, const shell::TrayEvent& event);
void handle_tray_menu(App& app, const std::filesystem::path& data_folder, std::string_view id);

}  // namespace plovern_lib
