/*
 * Splits a command name into area and command and looks the pair up in a fixed set of grants, with
 * check joining the parts by the same bar so that a parsed name's key matches an entry of
 * standard() letter for letter.
 */
#include "desktop/shell/capability.h"

#include <fmt/format.h>

#include "desktop/result.h"

namespace plovern_lib::shell {

std::optional<PlatformCommand> parse_platform_command(std::string_view name) {
  constexpr std::string_view prefix = "plugin:";
  if (!name.starts_with(prefix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  auto bar = name.find('|');
  // With no bar the whole rest is the area: "plugin:app" gives area "app" and an empty command,
  // whose key "app|" no grant has.
  if (bar == std::string_view::npos) return PlatformCommand{std::string(name), ""};
  return PlatformCommand{std::string(name.substr(0, bar)), std::string(name.substr(bar + 1))};
}

Capability Capability::standard() {
  Capability c;
  for (const char* name :
       {"app|name", "app|version", "app|identifier", "event|listen", "event|unlisten", "event|emit",
        "window|theme", "window|title", "window|is_visible", "window|is_maximized", "window|is_focused",
        "window|inner_size", "window|toggle_maximize", "window|set_theme"})
    c.granted_.insert(name);
  return c;
}

Result<void> Capability::check(const PlatformCommand& command, std::string_view window,
                                                   bool local) const {
  std::string key = fmt::format("{}|{}", command.area, command.command);
  if (window == "main" && local && granted_.contains(key)) return {};
  return std::unexpected(
      fmt::format("{}.{} not allowed on window \"{}\"", command.area, command.command, window));
}

}  // namespace plovern_lib::shell
