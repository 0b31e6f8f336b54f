/*
 * Checks the tray and window functions against a headless shell, whose windows, trays and requests
 * can be read back. The tests call the handlers directly with made-up events, then look at the
 * shell's state. Some also go through handle_window_event and on_second_start, since theme
 * changes, closing and second starts act on the same window and tray.
 */
#include "desktop/app/window_tray.h"

#include <gtest/gtest.h>

#include "desktop/app/builder.h"
#include "desktop/shell/headless_shell.h"

namespace plovern_lib {
namespace {

using shell::TrayEvent;

// The App works on the shell and context declared before it, so the member order matters: members
// are built top down and destroyed in reverse.
struct Fixture {
  explicit Fixture(std::vector<std::string> windows = {"main"}) : shell(std::move(windows)) {}
  shell::HeadlessShell shell;
  AppContext context = make_app_context(AssetSet::embedded());
  App app{shell, context, {"plovern"}, {}, {}, {}, {}};
};

TEST(WindowTray, HiddenOnlyForTheExactArgument) {
  EXPECT_TRUE(started_hidden({"plovern", "--hidden"}));
  EXPECT_TRUE(started_hidden({"--hidden"}));
  EXPECT_TRUE(started_hidden({"plovern", "x", "--hidden", "y"}));
  EXPECT_FALSE(started_hidden({"plovern"}));
  EXPECT_FALSE(started_hidden({"plovern", "--HIDDEN"}));
  // The whole argument is compared, so a value after the flag makes it a different word.
  EXPECT_FALSE(started_hidden({"plovern", "--hidden=1"}));
  EXPECT_FALSE(started_hidden({"plovern", "-hidden"}));
}

TEST(WindowTray, TrayImagesAreTheTwoMarks) {
  for (auto png : {light_mark_png(), dark_mark_png()}) {
    auto size = read_png_size(png);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 64u);
    EXPECT_EQ(size->height, 64u);
  }
  EXPECT_EQ(tray_image_for(shell::Theme::dark), light_mark_png());
  EXPECT_EQ(tray_image_for(shell::Theme::light), dark_mark_png());
  EXPECT_EQ(tray_image_for(std::nullopt), dark_mark_png());
  // Six bytes fail the length test before the signature is looked at.
  EXPECT_FALSE(read_png_size("GIF89a"));
}

TEST(WindowTray, TrayFollowsTheThemeAndHoldsThreeEntries) {
  Fixture f;
  f.shell.set_window_theme("main", shell::Theme::dark);
  ASSERT_TRUE(build_tray(f.app, "/data"));
  const auto* tray = f.shell.tray("main");
  ASSERT_TRUE(tray);
  EXPECT_EQ(tray->png, light_mark_png());
  EXPECT_FALSE(tray->menu_on_left_click);
  // A fatal check, because the lines below index the entries.
  ASSERT_EQ(tray->menu.size(), 3u);
  EXPECT_EQ(tray->menu[0].id, "open");
  EXPECT_EQ(tray->menu[0].text, "Open Plovern");
  EXPECT_TRUE(tray->menu[1].separator);
  EXPECT_EQ(tray->menu[2].id, "quit");
  EXPECT_EQ(tray->menu[2].text, "Quit Plovern");

  // A theme change swaps the image.
  handle_window_event(f.app, "main", {shell::WindowEvent::Kind::theme_changed, shell::Theme::light});
  EXPECT_EQ(f.shell.tray("main")->png, dark_mark_png());
}

TEST(WindowTray, WithoutAMainWindowNothingShowsAndTheTrayIsDark) {
  // The explicit empty vector replaces the default list, which would have given a window "main".
  Fixture f(std::vector<std::string>{});
  show_main_window(f.app);
  EXPECT_TRUE(f.shell.requests().empty());
  ASSERT_TRUE(build_tray(f.app, "/data"));
  EXPECT_EQ(f.shell.tray("main")->png, dark_mark_png());
  // A theme change before any tray exists does nothing.
  Fixture g;
  handle_window_event(g.app, "main", {shell::WindowEvent::Kind::theme_changed, shell::Theme::dark});
  EXPECT_FALSE(g.shell.has_tray("main"));
}

TEST(WindowTray, OnlyALeftButtonReleaseShowsTheWindow) {
  struct Case {
    TrayEvent event;
    bool shows;
  };
  // The first row is the one that shows; every other row differs from it in exactly one field, so
  // each condition is tested alone.
  const Case cases[] = {
      {{TrayEvent::Kind::click, TrayEvent::Button::left, TrayEvent::State::up}, true},
      {{TrayEvent::Kind::click, TrayEvent::Button::left, TrayEvent::State::down}, false},
      {{TrayEvent::Kind::click, TrayEvent::Button::right, TrayEvent::State::up}, false},
      {{TrayEvent::Kind::click, TrayEvent::Button::middle, TrayEvent::State::up}, false},
      {{TrayEvent::Kind::double_click, TrayEvent::Button::left, TrayEvent::State::up}, false},
      {{TrayEvent::Kind::enter, TrayEvent::Button::left, TrayEvent::State::up}, false},
      {{TrayEvent::Kind::move, TrayEvent::Button::left, TrayEvent::State::up}, false},
      {{TrayEvent::Kind::leave, TrayEvent::Button::left, TrayEvent::State::up}, false},
  };
  for (const auto& c : cases) {
    // A new fixture for each case keeps a window shown by one from counting in the next.
    Fixture f;
    handle_tray_click(f.app, c.event);
    EXPECT_EQ(f.shell.window("main")->visible, c.shows);
  }
}

TEST(WindowTray, MenuOpensAndQuits) {
  Fixture f;
  handle_tray_menu(f.app, "/data", "open");
  EXPECT_TRUE(f.shell.window("main")->visible);
  EXPECT_TRUE(f.shell.window("main")->focused);
  handle_tray_menu(f.app, "/data", "another");
  int code = -1;
  // The loop has its own thread so that "quit" can be sent from this one. The join makes sure code
  // is written before it is read, and its start at -1 means a 0 must come from run.
  std::thread loop([&] { code = f.shell.run({}); });
  handle_tray_menu(f.app, "/data", "quit");
  loop.join();
  EXPECT_EQ(code, 0);
}

TEST(WindowTray, ClosingOnlyHidesAndASecondStartShows) {
  Fixture f;
  show_main_window(f.app);
  handle_window_event(f.app, "main", {shell::WindowEvent::Kind::close_requested});
  EXPECT_FALSE(f.shell.window("main")->visible);
  // The window comes up even with "--hidden" among the second start's arguments.
  on_second_start(f.app, {"plovern", "--hidden"}, "/tmp");
  EXPECT_TRUE(f.shell.window("main")->visible);
}

}  // namespace
}  // namespace plovern_lib
