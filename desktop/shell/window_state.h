#pragma once

// The window-state file ".window-state.json": one entry per window label,
// its size, position, maximized and full-screen state (visibility and
// decorations are saved but never restored).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "json/describe.h"

namespace plovern_lib::shell {

struct WindowState {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t prev_x = 0;
  std::int32_t prev_y = 0;
  bool maximized = false;
  bool visible = false;
  bool decorated = true;
  bool fullscreen = false;
  bool operator==(const WindowState&) const = default;
};

using WindowStates = std::map<std::string, WindowState>;

// A rectangle in the screen's coordinates (a monitor's geometry).
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// What of a saved state is given back to the window: its size within what
// GTK and X take (the window's least size up to 32767), and its position only
// when the window placed there would overlap a monitor; otherwise the window
// manager places it.
struct Placement {
  int width = 0, height = 0;
  std::optional<std::pair<int, int>> position;
};
inline constexpr int max_window_extent = 32767;
Placement restored_placement(const WindowState& state, int min_width, int min_height,
                             std::span<const ScreenRect> monitors);

// The entries of the file's text; entries that do not read are left out,
// and text that is no object gives none.
WindowStates read_window_states(std::string_view text);
WindowStates load_window_states(const std::filesystem::path& path);
std::string write_window_states(const WindowStates& states);
bool save_window_states(const std::filesystem::path& path, const WindowStates& states);

}  // namespace plovern_lib::shell

namespace plovern_core::json {
template <>
inline constexpr auto description<plovern_lib::shell::WindowState> = record<plovern_lib::shell::WindowState>(
    "plovern_lib::shell::WindowState", open, "A window's place and state when it was last saved.",
    field("width", &plovern_lib::shell::WindowState::width, required, "Inner width."),
    field("height", &plovern_lib::shell::WindowState::height, required, "Inner height."),
    field("x", &plovern_lib::shell::WindowState::x, required, "Left edge."),
    field("y", &plovern_lib::shell::WindowState::y, required, "Top edge."),
    field("prev_x", &plovern_lib::shell::WindowState::prev_x, defaulted, "Left edge before maximizing."),
    field("prev_y", &plovern_lib::shell::WindowState::prev_y, defaulted, "Top edge before maximizing."),
    field("maximized", &plovern_lib::shell::WindowState::maximized, defaulted, "Whether maximized."),
    field("visible", &plovern_lib::shell::WindowState::visible, defaulted, "Whether shown."),
    field("decorated", &plovern_lib::shell::WindowState::decorated, defaulted, "Whether framed."),
    field("fullscreen", &plovern_lib::shell::WindowState::fullscreen, defaulted, "Whether full screen."));
PLOVERN_JSON_CODEC_DECLARE(plovern_lib::shell::WindowState);
}  // namespace plovern_core::json
