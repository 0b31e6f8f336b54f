/*
 * Puts up a tray icon and answers its clicks and menu. build_tray picks an image by the main
 * window's theme, checks it, and hands the shell a specification whose callbacks lead to the two
 * handlers. A left click and the "open" entry both end in show_main_window. The callbacks hold the
 * App by reference, so it must outlive the tray.
 */
#include "desktop/app/window_tray.h"

#include <fmt/format.h>

#include "desktop/result.h"

namespace plovern_lib {

std::string_view tray_image_for(std::optional<shell::Theme> theme) {
  return theme == shell::Theme::dark ? light_mark_png() : dark_mark_png();
}

Result<PngSize> read_png_size(std::string_view png) {
  constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";
  // The length test comes first, so substr can't throw and the reads below, which end at byte 23,
  // stay inside the data.
  if (png.size() < 33 || !png.starts_with(signature) || png.substr(12, 4) != "IHDR")
    return std::unexpected(std::string("the tray image is not a PNG image"));
  // Each char goes through uint8_t first, since a negative char would spread its sign bits over
  // the result. Bytes 00 00 00 40 give 64.
  auto be32 = [&](std::size_t at) {
    return (std::uint32_t(std::uint8_t(png[at])) << 24) | (std::uint32_t(std::uint8_t(png[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(png[at + 2])) << 8) | std::uint32_t(std::uint8_t(png[at + 3]));
  };
  PngSize size{be32(16), be32(20)};
  if (size.width == 0 || size.height == 0) return std::unexpected(std::string("the tray image is empty"));
  return size;
}

bool started_hidden(const std::vector<std::string>& args) {
  for (const auto& arg : args)
    if (arg == "--hidden") return true;
  return false;
}

void show_main_window(App& app) {
  auto& shell = app.shell;
  if (!shell.has_window("main")) return;
  // Each request on its own: one that fails does not stop the next.
  (void)shell.show("main");
  (void)shell.unminimize("main");
  (void)shell.set_focus("main");
}

std::vector<shell::MenuItem> tray_menu_items() {
  return {{"open", fmt::format("Open {}", product_name), false},
          {"", "", true},
          {"quit", fmt::format("Quit {}", product_name), false}};
}

Result<void> build_tray(App& app, const std::filesystem::path& data_folder) {
  std::optional<shell::Theme> theme;
  if (app.shell.has_window("main")) {
    // A failed reading leaves the theme empty, which doesn't equal dark, so the dark mark is used.
    if (auto read = app.shell.theme("main")) theme = *read;
  }
  std::string_view image = tray_image_for(theme);
  if (auto size = read_png_size(image); !size) return std::unexpected(size.error());
  shell::TraySpec tray_spec;
  tray_spec.id = "main";
  tray_spec.tooltip = std::string(product_name);
  tray_spec.png = std::string(image);
  tray_spec.menu = tray_menu_items();
  tray_spec.menu_on_left_click = false;
  tray_spec.on_click = [&app](const shell::TrayEvent& event) { handle_tray_click(app, event); };
  // data_folder is copied, as the reference may be gone by the time an entry is chosen.
  tray_spec.on_menu = [&app, data_folder](const std::string& id) { handle_tray_menu(app, data_folder, id); };
  return app.shell.add_tray(std::move(tray_spec));
}

void handle_tray_click(App& app, const shell::TrayEvent& event) {
  // A press and its release are separate events; taking only the release shows the window once per
  // click.
  if (event.kind == shell::TrayEvent::Kind::click && event.button == shell::TrayEvent::Button::left &&
      event.state == shell::TrayEvent::State::up)
    show_main_window(app);
}

void handle_tray_menu(App& app, const std::filesystem::path&, std::string_view id) {
  if (id == "open")
    show_main_window(app);
  else if (id == "quit")
    app.shell.exit(0);
}

}  // namespace plovern_lib
