// The GTK shell with the real page, under a display (the CTest entry starts
// Xvfb): the bridge answers the page's calls, the capability refuses what it
// does not grant, events reach the page, and other origins never load.
#include "desktop/shell/gtk/gtk_shell.h"

#include <chrono>
#include <cstdlib>

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <gtest/gtest.h>

#include "desktop/app/app.h"
#include "desktop/app/invoke.h"
#include "desktop/platform/paths.h"

namespace plovern_lib::shell {
namespace {

// Runs `script` in the page and waits for its JSON result.
std::string eval(Shell& shell, const std::string& script) {
  bool done = false;
  std::string out;
  evaluate_in_page(shell, script, [&](bool ok, std::string result) {
    out = ok ? result : "error: " + result;
    done = true;
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  return done ? out : "timed out";
}

// Polls `script` until it gives `want`, for up to 20 seconds.
std::string wait_for(Shell& shell, const std::string& script, const std::string& want) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string got;
  while (std::chrono::steady_clock::now() < deadline) {
    got = eval(shell, script);
    if (got == want) return got;
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
    g_usleep(20000);
  }
  return got;
}

// Starts a call from the page; its outcome lands in window.__outcome.
std::string call_from_page(Shell& shell, const std::string& command, const std::string& args = "{}") {
  eval(shell, "window.__outcome = null; window.__plovern.invoke(" + Json(command).dump() + ", " + args +
                  ").then(v => { window.__outcome = {ok: v}; }, e => { window.__outcome = {error: e.message}; }); true");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string got;
  while (std::chrono::steady_clock::now() < deadline) {
    got = eval(shell, "window.__outcome");
    if (got != "null") return got;
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  }
  return got;
}

TEST(GtkShell, PageBridgeCapabilityEventsAndNavigation) {
  if (platform::environment("DISPLAY").empty()) GTEST_SKIP() << "needs a display";
  const AppContext context = make_app_context(AssetSet::embedded());
  auto shell = make_gtk_shell(context, {});
  ASSERT_TRUE(shell) << "GTK did not start";
  App app{*shell, context, {"plovern"}, {}, {}, {}};
  command_table().insert_or_assign("echo_args", [](App&, Call& call) { call.respond(call.args); });

  int code = shell->run({
      .set_up =
          [&]() -> std::expected<void, std::string> {
            EXPECT_TRUE(shell->show("main"));
            EXPECT_EQ(wait_for(*shell, "document.getElementById('status').textContent", "\"Running\""),
                      "\"Running\"");
            EXPECT_EQ(eval(*shell, "document.getElementById('version').textContent"), "\"Version 2.17.0\"");

            // Granted platform commands are answered; the rest are refused by name.
            EXPECT_EQ(call_from_page(*shell, "plugin:app|identifier"), R"({"ok":"net.tamrick.plovern"})");
            EXPECT_EQ(call_from_page(*shell, "plugin:window|set_theme", R"({"theme":"light"})"), R"({"ok":null})");
            EXPECT_EQ(call_from_page(*shell, "plugin:window|theme"), R"({"ok":"light"})");
            // The user's choice in the page sets the window's theme.
            eval(*shell, "document.getElementById('dark').click(); true");
            EXPECT_EQ(wait_for(*shell, "document.getElementById('theme').textContent", "\"dark\""), "\"dark\"");
            EXPECT_EQ(call_from_page(*shell, "plugin:window|theme"), R"({"ok":"dark"})");
            EXPECT_EQ(call_from_page(*shell, "plugin:window|set_title", R"({"title":"x"})"),
                      R"({"error":"window.set_title not allowed on window \"main\""})");
            EXPECT_EQ(call_from_page(*shell, "plugin:updater|check"),
                      R"({"error":"updater.check not allowed on window \"main\""})");
            EXPECT_EQ(call_from_page(*shell, "plugin:opener|open_url", R"({"url":"https://example.com"})"),
                      R"({"error":"opener.open_url not allowed on window \"main\""})");
            // The application's own commands need no grant; unknown names are not handled.
            EXPECT_EQ(call_from_page(*shell, "echo_args", R"({"a":[1,"b"]})"), R"({"ok":{"a":[1,"b"]}})");
            EXPECT_EQ(call_from_page(*shell, "no_such_command"), R"({"error":"command no_such_command not found"})");

            // Events reach the page's listeners.
            shell->emit("monitor-changed", Json::array({"leads", "everything"}));
            EXPECT_EQ(wait_for(*shell, "document.getElementById('changes').textContent",
                               R"("monitor-changed [\"leads\",\"everything\"]")"),
                      R"("monitor-changed [\"leads\",\"everything\"]")");

            // A snapshot of the page for the build folder.
            if (auto folder = platform::environment("PLOVERN_TEST_ARTEFACTS"); !folder.empty()) {
              bool done = false;
              save_snapshot(*shell, folder + "/main-window.png", [&](bool ok) {
                EXPECT_TRUE(ok);
                done = true;
              });
              while (!done) g_main_context_iteration(nullptr, TRUE);
            }

            // Another origin never loads in the window.
            eval(*shell, "location.href = 'data:text/html,<p>outside</p>'; true");
            for (int i = 0; i < 200; ++i) g_main_context_iteration(nullptr, FALSE);
            EXPECT_EQ(main_window_uri(*shell), "plovern-app://localhost/index.html");
            navigate_main_window(*shell, "plovern-app://localhost/nowhere.html");
            for (int i = 0; i < 200; ++i) g_main_context_iteration(nullptr, FALSE);

            shell->exit(0);
            return {};
          },
      .on_window_event = {},
      .on_command = [&](Call& call) { return handle_invoke(app, call); },
      .on_exit = {},
  });
  EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace plovern_lib::shell
