// The GTK shell with the real page, under a display (the CTest entry starts
// Xvfb): the bridge answers the page's calls, the capability refuses what it
// does not grant, events reach the page, the window's own scheme answers the
// page's reads, and other origins never load.
#include "desktop/shell/gtk/gtk_shell.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "desktop/app/app.h"
#include "desktop/app/invoke.h"
#include "desktop/platform/paths.h"
#include "desktop/result.h"
#include "desktop/scheme/scheme.h"
#include "desktop/shell/gtk/page_calls.h"
#include "desktop/state/test_state.h"

namespace plovern_lib::shell {
namespace {

// Fetches `url` from the page; answers "status content-type cache-control body"
// (the headers a page may read across origins).
std::string fetch_from_page(Shell& shell, const std::string& url, const std::string& range = "") {
  const std::string options = range.empty() ? "{}" : "{headers: {range: " + Json(range).dump() + "}}";
  eval(shell, "window.__fetched = null; fetch(" + Json(url).dump() + ", " + options +
                  ").then(async r => { const h = n => r.headers.get(n) || '-'; window.__fetched = [r.status, "
                  "h('content-type'), h('cache-control'), await r.text()].join(' '); }, "
                  "e => { window.__fetched = 'failed: ' + e.message; }); true");
  return until_set(shell, "window.__fetched");
}

// Reads `path` from a page of the scheme's own origin in a view of its own on
// the shell's web context, where nothing hides an answer's status or body;
// answers "status body".
std::string read_in_scheme_origin(const std::string& path) {
  struct Load {
    bool finished = false, read = false;
    std::string got = "timed out";
  } load;
  GtkWidget* view = webkit_web_view_new_with_context(webkit_web_context_get_default());
  g_object_ref_sink(view);
  g_signal_connect(view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<Load*>(data)->finished = true;
                   }),
                   &load);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p></p>", "plovern://localhost/");
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!load.finished && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, FALSE);
  const std::string body =
      "const r = await fetch(" + Json(path).dump() + "); return r.status + ' ' + await r.text();";
  webkit_web_view_call_async_javascript_function(
      WEBKIT_WEB_VIEW(view), body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
      nullptr,
      [](GObject* from, GAsyncResult* result, gpointer data) {
        auto* load = static_cast<Load*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(from), result, &error);
        if (value) {
          gchar* text = jsc_value_to_string(value);
          load->got = text ? text : "";
          g_free(text);
          g_object_unref(value);
        } else {
          load->got = std::string("failed: ") + (error ? error->message : "");
          g_clear_error(&error);
        }
        load->read = true;
      },
      &load);
  while (!load.read && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(nullptr, FALSE);
  gtk_widget_destroy(view);
  g_object_unref(view);
  return load.got;
}

// Answers every read itself, from a thread that is not the main one.
class FakeSource final : public scheme::Source {
 public:
  explicit FakeSource(std::thread::id main) : main_(main) {}
  Result<scheme::FetchedFile> member_picture(std::string_view user_id) override {
    note();
    if (user_id == "gone") return std::unexpected(std::string("You're signed out. Sign in again."));
    return scheme::FetchedFile{200, "picture of " + std::string(user_id), "image/png", std::nullopt};
  }
  Result<scheme::FetchedFile> read_asset_bytes(std::string_view,
                                               std::optional<std::string_view> range) override {
    note();
    if (range) return scheme::FetchedFile{206, "ab", "text/plain", "bytes 0-1/6"};
    return scheme::FetchedFile{200, "abcdef", std::nullopt, std::nullopt};
  }
  bool read_on_main() {
    std::lock_guard guard(lock_);
    return on_main_;
  }

 private:
  void note() {
    std::lock_guard guard(lock_);
    on_main_ = on_main_ || std::this_thread::get_id() == main_;
  }
  std::thread::id main_;
  std::mutex lock_;
  bool on_main_ = false;
};

TEST(GtkShell, PageBridgeCapabilityEventsAndNavigation) {
  if (platform::environment("DISPLAY").empty()) GTEST_SKIP() << "needs a display";
  const AppContext context = make_app_context(AssetSet::embedded());
  auto shell = make_gtk_shell(context, {});
  ASSERT_TRUE(shell) << "GTK did not start";
  App app{*shell, context, {"plovern"}, {}, {}, {}, {}};
  // A signed-out state: the page's own commands reach the command table.
  auto cloud = std::make_shared<CloudClient>(std::make_shared<cloud::CloudConnection>("http://127.0.0.1:9"),
                                             "Plovern on box", std::make_unique<cloud::MemorySessionStore>());
  app.managed.manage(testing::make_test_state(cloud));

  int code = run_page(*shell, app, [&] {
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
    EXPECT_EQ(call_from_page(*shell, "cancel_upload", R"({"id":"u1","other":[1,"b"]})"), R"({"ok":false})");
    EXPECT_EQ(call_from_page(*shell, "cancel_upload", R"({"id":7})"),
              R"({"error":"invalid args `id` for command `cancel_upload`: )"
              R"(invalid type: integer `7`, expected a string"})");
    // A command run as a task answers on the page through the main loop.
    EXPECT_EQ(call_from_page(*shell, "status"), R"({"error":"You're signed out. Sign in again."})");
    // Starting a diff is a task; its progress is answered at once, none here.
    EXPECT_EQ(call_from_page(*shell, "start_diff", R"({"repositoryId":"r1","number":7})"),
              R"({"error":"You're signed out. Sign in again."})");
    EXPECT_EQ(call_from_page(*shell, "diff_progress"), R"({"ok":null})");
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

    // The window's own scheme: still opening until a source is handed
    // over, then the source's answers with their headers.
    EXPECT_EQ(read_in_scheme_origin("/pictures/u_1"), "503 Plovern is still opening");
    EXPECT_EQ(read_in_scheme_origin("/a/b"), "404 nothing at that address");
    auto source = std::make_shared<FakeSource>(std::this_thread::get_id());
    shell->set_scheme_source(source);
    EXPECT_EQ(fetch_from_page(*shell, "plovern://localhost/pictures/u_1"),
              "\"200 image/png private, max-age=31536000, immutable picture of u_1\"");
    EXPECT_EQ(read_in_scheme_origin("/pictures/gone"), "404 You're signed out. Sign in again.");
    EXPECT_EQ(fetch_from_page(*shell, "plovern://localhost/abc-123?v=5"),
              "\"200 - private, max-age=31536000, immutable abcdef\"");
    EXPECT_EQ(fetch_from_page(*shell, "plovern://localhost/abc-123", "bytes=0-1"),
              "\"206 text/plain private, max-age=31536000, immutable ab\"");
    EXPECT_FALSE(source->read_on_main());
    shell->set_scheme_source(nullptr);

    // Another origin never loads in the window.
    eval(*shell, "location.href = 'data:text/html,<p>outside</p>'; true");
    for (int i = 0; i < 200; ++i) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(main_window_uri(*shell), "plovern-app://localhost/index.html");
    navigate_main_window(*shell, "plovern-app://localhost/nowhere.html");
    for (int i = 0; i < 200; ++i) g_main_context_iteration(nullptr, FALSE);
  });
  EXPECT_EQ(code, 0);

  // Once the loop has ended, a task a worker posts (a late event, a chat
  // turn's answer) waits for the main thread: it never runs on the worker.
  std::atomic<bool> ran{false}, ran_on_poster{false};
  std::thread poster([&] {
    const auto me = std::this_thread::get_id();
    shell->post([&ran, &ran_on_poster, me] {
      ran_on_poster = std::this_thread::get_id() == me;
      ran = true;
    });
  });
  poster.join();
  EXPECT_FALSE(ran.load());
  for (int i = 0; i < 1000 && !ran; ++i) g_main_context_iteration(nullptr, FALSE);
  EXPECT_TRUE(ran.load());
  EXPECT_FALSE(ran_on_poster.load());
}

}  // namespace
}  // namespace plovern_lib::shell
