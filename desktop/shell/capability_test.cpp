/*
 * Checks how platform command names are split and which of them standard() lets through. The grant
 * test runs a table of name, window and local flag through the parser and then check, comparing
 * only whether each call succeeds. The wording of a refusal is compared once, at the end.
 */
#include "desktop/shell/capability.h"

#include <gtest/gtest.h>

namespace plovern_lib::shell {
namespace {

TEST(Capability, PlatformCommandNames) {
  auto theme = parse_platform_command("plugin:window|set_theme");
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->area, "window");
  EXPECT_EQ(theme->command, "set_theme");
  // Neither name starts with "plugin:", so both give none, although the second has an area and a
  // bar.
  EXPECT_FALSE(parse_platform_command("open_link"));
  EXPECT_FALSE(parse_platform_command("window|set_theme"));
}

TEST(Capability, GrantsOnlyTheMainWindowsOwnPages) {
  const Capability capability = Capability::standard();
  struct Case {
    const char* command;
    const char* window;
    bool local;
    bool allowed;
  };
  // The rows after the six allowed ones fail for one reason each: first names without a grant,
  // then a granted name on another window, then granted names with local false.
  const Case cases[] = {
      {"plugin:window|set_theme", "main", true, true},
      {"plugin:window|theme", "main", true, true},
      {"plugin:window|inner_size", "main", true, true},
      {"plugin:window|toggle_maximize", "main", true, true},
      {"plugin:event|listen", "main", true, true},
      {"plugin:app|version", "main", true, true},
      {"plugin:window|set_title", "main", true, false},
      {"plugin:window|show", "main", true, false},
      {"plugin:window|hide", "main", true, false},
      {"plugin:window|close", "main", true, false},
      {"plugin:window|set_size", "main", true, false},
      {"plugin:window|set_fullscreen", "main", true, false},
      {"plugin:app|exit", "main", true, false},
      {"plugin:app|set_app_theme", "main", true, false},
      {"plugin:webview|print", "main", true, false},
      {"plugin:updater|check", "main", true, false},
      {"plugin:dialog|open", "main", true, false},
      {"plugin:opener|open_url", "main", true, false},
      {"plugin:autostart|enable", "main", true, false},
      {"plugin:window-state|save_window_state", "main", true, false},
      {"plugin:window|set_theme", "other", true, false},
      {"plugin:window|set_theme", "main", false, false},
      {"plugin:app|version", "main", false, false},
  };
  for (const auto& c : cases) {
    // The dereference needs a name that parses, so a row's command must begin with "plugin:".
    auto outcome = capability.check(*parse_platform_command(c.command), c.window, c.local);
    EXPECT_EQ(outcome.has_value(), c.allowed) << c.command << " " << c.window << " " << c.local;
  }
  auto refused = capability.check(*parse_platform_command("plugin:window|set_title"), "main", true);
  EXPECT_EQ(refused.error(), "window.set_title not allowed on window \"main\"");
}

}  // namespace
}  // namespace plovern_lib::shell
