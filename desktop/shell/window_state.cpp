/*
 * Converts window records to JSON text and back, and decides how much of a saved place still suits
 * the present monitors. Loading passes a size-capped file read on to the parser, and a failure at
 * either step ends as an empty map, so callers need no error path. The placement step touches no
 * file and works only from its arguments.
 */
#include "desktop/shell/window_state.h"

#include <algorithm>

#include "desktop/platform/files.h"
#include "json/record.h"

namespace plovern_core::json {
PLOVERN_JSON_CODEC(plovern_lib::shell::WindowState);
}  // namespace plovern_core::json

namespace plovern_lib::shell {

namespace json = plovern_core::json;

WindowStates read_window_states(std::string_view text) {
  WindowStates states;
  auto parsed = json::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return states;
  for (auto& [label, value] : parsed.items()) {
    // Each entry is decoded by itself, so a bad one does not cost the others.
    if (auto state = json::from_value<WindowState>(value)) states.emplace(label, *state);
  }
  return states;
}

WindowStates load_window_states(const std::filesystem::path& path) {
  // Unreadable, not a regular file or too large: no saved state.
  auto text = platform::read_file(path, platform::start_file_cap);
  if (!text) return {};
  return read_window_states(*text);
}

Placement restored_placement(const WindowState& state, int min_width, int min_height,
                             std::span<const ScreenRect> monitors) {
  auto bounded = [](std::uint32_t value, int least) {
    // Clamped in 64 bits, so 4294967295 becomes 32767 rather than turning negative. The least size
    // must not exceed 32767, as clamp needs ordered bounds.
    return static_cast<int>(std::clamp<std::int64_t>(value, std::max(least, 1), max_window_extent));
  };
  Placement placement{bounded(state.width, min_width), bounded(state.height, min_height), std::nullopt};
  // X takes 16-bit signed coordinates.
  auto in_range = [](std::int32_t v) { return v >= -max_window_extent - 1 && v <= max_window_extent; };
  if (!in_range(state.x) || !in_range(state.y)) return placement;
  const std::int64_t left = state.x, top = state.y;
  // Uses the bounded size, in 64 bits so the sums cannot overflow.
  const std::int64_t right = left + placement.width, bottom = top + placement.height;
  for (const auto& m : monitors) {
    // Touching edges do not count: an 800 wide window at x = -800 ends at 0, outside a monitor
    // that starts at 0.
    const bool overlaps = left < std::int64_t{m.x} + m.width && right > m.x &&
                          top < std::int64_t{m.y} + m.height && bottom > m.y;
    if (overlaps) {
      placement.position = std::pair{state.x, state.y};
      break;
    }
  }
  return placement;
}

std::string write_window_states(const WindowStates& states) {
  json::Json out = json::Json::object();
  for (const auto& [label, state] : states) out[label] = json::to_json(state);
  return out.dump();
}

// Mode 0600 lets only the owner read or write the file.
bool save_window_states(const std::filesystem::path& path, const WindowStates& states) {
  return platform::replace_file(path, write_window_states(states), 0600).has_value();
}

}  // namespace plovern_lib::shell
