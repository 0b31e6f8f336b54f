#pragma once

// For the window's tests: scripts run in the real page, and commands the
// page calls through its bridge, waited for on the main loop.

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "desktop/app/app.h"
#include "desktop/app/invoke.h"
#include "desktop/shell/gtk/gtk_shell.h"

namespace plovern_lib::shell {

// Runs `script` in the page and waits for its JSON result.
inline std::string eval(Shell& shell, const std::string& script) {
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
inline std::string wait_for(Shell& shell, const std::string& script, const std::string& want) {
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

// Evaluates `expression` until it is no longer null, for up to 20 seconds;
// answers its last value.
inline std::string until_set(Shell& shell, const std::string& expression) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string got;
  while (std::chrono::steady_clock::now() < deadline) {
    got = eval(shell, expression);
    if (got != "null") return got;
    for (int i = 0; i < 50; ++i) g_main_context_iteration(nullptr, FALSE);
  }
  return got;
}

// Starts a call from the page; answers its outcome as the page writes it,
// {"ok": value} or {"error": message}.
inline std::string call_from_page(Shell& shell, const std::string& command, const std::string& args = "{}") {
  eval(shell, "window.__outcome = null; window.__plovern.invoke(" + Json(command).dump() + ", " + args +
                  ").then(v => { window.__outcome = {ok: v}; }, e => { window.__outcome = {error: "
                  "e.message}; }); true");
  // Written by the page itself: a value handed out of the page keeps its
  // contents but not always its objects' key order.
  const std::string got =
      until_set(shell, "window.__outcome === null ? null : JSON.stringify(window.__outcome)");
  const Json text = Json::parse(got, nullptr, false);
  return text.is_string() ? text.get<std::string>() : got;
}

// Runs the window: once the page is up, `steps`, then the end. The page's
// calls go to the app's command table. Answers the exit code.
inline int run_page(Shell& shell, App& app, const std::function<void()>& steps) {
  return shell.run({
      .set_up = [&]() -> Result<void> {
        EXPECT_TRUE(shell.show("main"));
        EXPECT_EQ(wait_for(shell, "document.getElementById('status').textContent", "\"Running\""),
                  "\"Running\"");
        steps();
        shell.exit(0);
        return {};
      },
      .on_window_event = {},
      .on_command = [&](Call& call) { return handle_invoke(app, call); },
      .on_exit = {},
  });
}

}  // namespace plovern_lib::shell
