#include "desktop/shell/window_state.h"

#include <fstream>
#include <sstream>

#include "desktop/platform/files.h"
#include "json/record.h"

namespace plovern_lib::shell {

namespace json = plovern_core::json;

WindowStates read_window_states(std::string_view text) {
  WindowStates states;
  auto parsed = json::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return states;
  for (auto& [label, value] : parsed.items()) {
    if (auto state = json::from_value<WindowState>(value)) states.emplace(label, *state);
  }
  return states;
}

WindowStates load_window_states(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  return read_window_states(text.str());
}

std::string write_window_states(const WindowStates& states) {
  json::Json out = json::Json::object();
  for (const auto& [label, state] : states) out[label] = json::to_json(state);
  return out.dump();
}

bool save_window_states(const std::filesystem::path& path, const WindowStates& states) {
  return platform::replace_file(path, write_window_states(states), 0600).has_value();
}

}  // namespace plovern_lib::shell
