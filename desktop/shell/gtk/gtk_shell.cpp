/*
 * Puts the application's page in a GTK window with a WebKit view and carries calls between the
 * page and the hooks given to run(). create() builds the window and starts the load; run() then
 * stores the hooks, does the set-up and turns the GTK loop until an exit is asked. Script messages
 * come in through on_message, and answers and events go back as scripts evaluated in the view. GTK
 * belongs to one thread, so answers, events and posted tasks pass through invoke_on_main. Page
 * files are served on that thread, the second scheme's requests on the task pool.
 */
#include "desktop/shell/gtk/gtk_shell.h"

#include <fmt/format.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "desktop/platform/base64.h"
#include "desktop/platform/files.h"
#include "desktop/result.h"
#include "desktop/scheme/scheme.h"
#include "desktop/shell/gtk/sni_tray.h"
#include "desktop/shell/window_state.h"
#include "desktop/tasks/pool.h"
#include "json/text_source.h"

namespace plovern_lib::shell {

namespace {

// The thread that started GTK: the only one that may touch it.
std::atomic<std::thread::id> gtk_thread;

// Returning G_SOURCE_REMOVE makes the task run once; GLib then calls drop_task, which frees the
// heap copy.
gboolean run_task(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}
// GLib also calls this for a source destroyed before it was dispatched, so the task is freed here
// and not in run_task.
void drop_task(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

// Runs `task` on the main thread after every task queued before it, even
// when called there: sources of one priority are dispatched in the order
// they were attached.
void queue_on_main(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));
  GSource* source = g_idle_source_new();
  // An idle source starts at G_PRIORITY_DEFAULT_IDLE, 200, and would be held back as long as
  // sources with a lower, more urgent number are ready. At G_PRIORITY_DEFAULT, 0, the task takes
  // its turn with ordinary events.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_task, heap, drop_task);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

// Runs on the main thread; any thread may queue it. GLib's own invoke runs
// the task on the calling thread whenever it can take the main context,
// which is every thread once the loop has ended, so from any other thread
// the task is always queued: after the loop it simply never runs.
void invoke_on_main(std::function<void()> task) {
  if (std::this_thread::get_id() != gtk_thread.load()) return queue_on_main(std::move(task));
  auto* heap = new std::function<void()>(std::move(task));
  // On the GTK thread GLib normally runs the task before this returns, so it overtakes tasks still
  // queued. Code that must come after them, as in exit(), calls queue_on_main itself.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, heap, drop_task);
}

// Tells the application's page by its scheme alone. The "://" is part of the test so that a longer
// scheme beginning with the same letters does not match; a null address is no page.
bool is_own_page(const char* uri) {
  return uri && std::string_view(uri).starts_with(fmt::format("{}://", page_scheme));
}

// Hands an outside address to the system's opener: only web and mail links.
void open_outside(const std::string& uri) {
  if (!(uri.starts_with("http://") || uri.starts_with("https://") || uri.starts_with("mailto:"))) return;
  g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

// Holds the window, its web view and the tray icon. Methods that call GTK directly, such as show()
// or window_command(), must be called on the GTK thread; emit(), post(), choose_paths() and exit()
// hand their work over to it.
class GtkShell final : public Shell {
 public:
  // The context is kept by reference and must outlive the shell. An empty state file turns off
  // both the saved window state and the private web folders.
  GtkShell(const AppContext& context, std::filesystem::path state_file)
      : context_(context), state_file_(std::move(state_file)) {}

  ~GtkShell() override {
    // The tray goes first, then the window together with the view inside it, and last the web
    // context that view was using.
    tray_.reset();
    if (window_) gtk_widget_destroy(window_);
    if (own_context_) g_object_unref(own_context_);
  }

  // The web view keeps its data and cache in the data folder, private,
  // rather than in folders of its own under ~/.local/share and ~/.cache.
  WebKitWebContext* make_web_context() {
    // Without a state file WebKit's shared default context is used. It is not ours to release, so
    // own_context_ stays null and the destructor leaves it alone.
    if (state_file_.empty()) return webkit_web_context_get_default();
    // For a state file "/d/state.json" the folders become "/d/webview/data" and
    // "/d/webview/cache".
    const auto web = state_file_.parent_path() / "webview";
    (void)platform::make_private_folder(state_file_.parent_path());
    (void)platform::make_private_folder(web);
    for (const char* part : {"data", "cache"}) (void)platform::make_private_folder(web / part);
    auto* manager = webkit_website_data_manager_new("base-data-directory", (web / "data").c_str(),
                                                    "base-cache-directory", (web / "cache").c_str(), nullptr);
    own_context_ = webkit_web_context_new_with_website_data_manager(manager);
    // The context keeps its own reference to the manager, so only the local one ends here.
    g_object_unref(manager);
    return own_context_;
  }

  // Builds everything but leaves the window hidden: only the view inside is marked visible, and
  // the window appears when show() is called.
  void create() {
    auto* web_context = make_web_context();
    // Both schemes must be known to the context before the load at the end, whose address already
    // uses the first. The shell travels as the user data that the static handlers cast back.
    webkit_web_context_register_uri_scheme(web_context, std::string(page_scheme).c_str(),
                                           &GtkShell::serve_page, this, nullptr);
    webkit_web_context_register_uri_scheme(web_context, std::string(scheme::scheme_name).c_str(),
                                           &GtkShell::serve_scheme, this, nullptr);
    // The page reads pictures and files across schemes; the answers say who may.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(
        webkit_web_context_get_security_manager(web_context), std::string(scheme::scheme_name).c_str());
    auto* content = webkit_user_content_manager_new();
    // The detail after "::" has to equal the name registered below, or on_message hears nothing.
    // Connecting first leaves no moment in which a message could arrive without a listener.
    g_signal_connect(content, "script-message-received::plovern", G_CALLBACK(&GtkShell::on_message), this);
    webkit_user_content_manager_register_script_message_handler(content, "plovern");
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "web-context",
                                         web_context, nullptr));
    g_object_unref(content);
    auto* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_zoom_text_only(settings, FALSE);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);

    const WindowConfig& config = context_.window;
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), std::string(config.title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window_), config.width, config.height);
    GdkGeometry hints{};
    hints.min_width = config.min_width;
    hints.min_height = config.min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show(GTK_WIDGET(view_));
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkShell::on_delete), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkShell::on_window_state), this);
    auto* gtk_settings = gtk_settings_get_default();
    // Read before the page can call set_theme, which writes the same setting: this is the value a
    // null theme goes back to.
    g_object_get(gtk_settings, "gtk-application-prefer-dark-theme", &system_prefers_dark_, nullptr);
    g_signal_connect(gtk_settings, "notify::gtk-application-prefer-dark-theme",
                     G_CALLBACK(&GtkShell::on_theme), this);
    g_signal_connect(gtk_settings, "notify::gtk-theme-name", G_CALLBACK(&GtkShell::on_theme), this);

    // Applied while the window is still hidden, so that it does not appear at the default size and
    // then jump.
    restore_window_state();
    webkit_web_view_load_uri(view_, fmt::format("{}://localhost/{}", page_scheme, config.page).c_str());
  }

  bool has_window(std::string_view label) override { return window_ && label == context_.window.label; }

  Result<void> show(std::string_view label) override {
    return with_window(label, [&] { gtk_widget_show(window_); });
  }
  Result<void> unminimize(std::string_view label) override {
    return with_window(label, [&] { gtk_window_deiconify(GTK_WINDOW(window_)); });
  }
  Result<void> set_focus(std::string_view label) override {
    return with_window(label, [&] { gtk_window_present_with_time(GTK_WINDOW(window_), GDK_CURRENT_TIME); });
  }
  Result<void> hide(std::string_view label) override {
    return with_window(label, [&] { gtk_widget_hide(window_); });
  }
  Result<void> set_title(std::string_view label, std::string_view title) override {
    return with_window(label, [&] { gtk_window_set_title(GTK_WINDOW(window_), std::string(title).c_str()); });
  }
  Result<Theme> theme(std::string_view label) override {
    if (!has_window(label)) return std::unexpected(missing(label));
    return current_theme();
  }

  // Answers the window commands by name; the eight names are those Capability::standard grants
  // under the area "window". Only the label and the name are checked here, not the grant.
  Result<Json> window_command(std::string_view label, std::string_view command,
                                                  const Json& args) override {
    if (!has_window(label)) return std::unexpected(missing(label));
    auto* window = GTK_WINDOW(window_);
    if (command == "theme") return Json(current_theme() == Theme::dark ? "dark" : "light");
    if (command == "title")
      return Json(std::string(gtk_window_get_title(window) ? gtk_window_get_title(window) : ""));
    if (command == "is_visible") return Json(static_cast<bool>(gtk_widget_get_visible(window_)));
    if (command == "is_maximized") return Json(static_cast<bool>(gtk_window_is_maximized(window)));
    if (command == "is_focused") return Json(static_cast<bool>(gtk_window_is_active(window)));
    // GTK counts in logical units: a window 800 wide on a screen of scale 2 answers 800, though it
    // covers 1600 device pixels.
    if (command == "inner_size") {
      int width = 0, height = 0;
      gtk_window_get_size(window, &width, &height);
      return Json{{"width", width}, {"height", height}};
    }
    if (command == "toggle_maximize") {
      // The change is a request to the window manager, so is_maximized may still give the old
      // answer right after this returns.
      if (gtk_window_is_maximized(window))
        gtk_window_unmaximize(window);
      else
        gtk_window_maximize(window);
      return Json(nullptr);
    }
    if (command == "set_theme") {
      // Arguments that are no object, a missing key and an explicit null all come out as null,
      // which means the start-up preference. So {"theme":"dark"} sets TRUE, {} restores the
      // start-up value, and {"theme":"blue"} is refused before anything is written.
      const Json theme = args.is_object() ? args.value("theme", Json(nullptr)) : Json(nullptr);
      gboolean dark = system_prefers_dark_;
      if (theme == "dark")
        dark = TRUE;
      else if (theme == "light")
        dark = FALSE;
      else if (!theme.is_null())
        return std::unexpected(std::string("unknown theme"));
      // Writing the setting raises its notify signal, so on_theme hears of this change as it does
      // of one made elsewhere.
      g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", dark, nullptr);
      return Json(nullptr);
    }
    return std::unexpected(fmt::format("unknown window command {}", command));
  }

  Result<void> add_tray(TraySpec tray_spec) override {
    // Copied because the spec is moved away on the next line. It is stored only once the tray is
    // made, so a failure leaves an earlier tray and its id in place.
    std::string id = tray_spec.id;
    auto tray = make_sni_tray(std::move(tray_spec));
    if (!tray) return std::unexpected(tray.error());
    tray_id_ = id;
    tray_ = std::move(*tray);
    return {};
  }
  bool has_tray(std::string_view id) override { return tray_ && id == tray_id_; }
  Result<void> set_tray_icon(std::string_view id, std::string_view png) override {
    if (!has_tray(id)) return std::unexpected(fmt::format("there is no tray icon \"{}\"", id));
    return tray_->set_icon(png);
  }

  void emit(std::string_view event, Json payload) override {
    // The test of window.__plovern makes the event vanish quietly while the page has no bridge.
    // The name goes through Json so that quotes in it are escaped, and invalid UTF-8 in the
    // payload is replaced, where a strict dump would throw.
    std::string script =
        fmt::format("window.__plovern && window.__plovern.event({}, {});", Json(std::string(event)).dump(),
                    payload.dump(-1, ' ', false, Json::error_handler_t::replace));
    invoke_on_main([this, script] { run_script(script); });
  }

  void set_scheme_source(std::shared_ptr<scheme::Source> source) override {
    // Requests copy the pointer under the same lock, so a replaced source lives on until the
    // requests already holding it are done.
    std::lock_guard guard(scheme_lock_);
    scheme_source_ = std::move(source);
  }

  void post(std::function<void()> task) override { invoke_on_main(std::move(task)); }

  bool post_unless_ending(std::function<void()> task) override {
    // The lock makes the test and the hand-over one step: a task taken from another thread is
    // queued ahead of the exit task.
    std::lock_guard guard(ending_lock_);
    if (ending_) return false;
    invoke_on_main(std::move(task));
    return true;
  }

  // Blocks the caller until the chooser closes. From another thread the chooser runs in the main
  // loop while the future waits; on the GTK thread the task runs in place, so the promise is
  // already filled when get() is reached. The promise is shared because a std::function must be
  // copyable and a promise is not.
  FileChoices choose_paths(const FileDialog& dialog) override {
    auto chosen = std::make_shared<std::promise<FileChoices>>();
    auto answer = chosen->get_future();
    invoke_on_main([this, dialog, chosen] { chosen->set_value(run_chooser(dialog)); });
    return answer.get();
  }

  void exit(int code) override {
    std::lock_guard guard(ending_lock_);
    ending_ = true;
    // Behind every task already taken, so that each runs before the loop
    // ends, even when the exit is asked on the main thread.
    queue_on_main([this, code] {
      // The first exit decides the code: exit(0) followed by exit(3) ends with 0.
      if (exit_code_) return;
      exit_code_ = code;
      // Quitting needs a running loop. Without one, the code stored above makes run() skip the
      // loop.
      if (loop_running_) gtk_main_quit();
    });
  }

  int run(RunHooks hooks) override {
    hooks_ = std::move(hooks);
    std::optional<std::string> failed;
    invoke_on_main([this, &failed] {
      if (hooks_.set_up) {
        if (auto done = hooks_.set_up(); !done) {
          failed = done.error();
          gtk_main_quit();
          return;
        }
      }
      ready_ = true;
    });
    // An exit task may already have run if the main context was turned before run(). A loop
    // started then would wait for a quit that is already spent.
    if (!exit_code_) {
      loop_running_ = true;
      gtk_main();
      loop_running_ = false;
    }
    if (failed) {
      std::fprintf(stderr, "error while running application: %s\n", failed->c_str());
      return 101;
    }
    // The window still exists here, so its size and place can be read; the exit hook comes after
    // the save.
    save_window_state();
    if (hooks_.on_exit) hooks_.on_exit();
    return exit_code_.value_or(0);
  }

  WebKitWebView* view() { return view_; }
  void run_script(const std::string& script, GAsyncReadyCallback callback = nullptr,
                  gpointer data = nullptr) {
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, callback, data);
  }

 private:
  // Runs the native chooser for the dialog on the main thread: the local
  // paths in the order chosen, none when it closed without a choice.
  FileChoices run_chooser(const FileDialog& dialog) {
    // Indexed by the value of DialogKind, so the order must follow its enumerators: the two
    // opening kinds, the folder, then saving.
    static constexpr GtkFileChooserAction actions[] = {GTK_FILE_CHOOSER_ACTION_OPEN, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                       GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                       GTK_FILE_CHOOSER_ACTION_SAVE};
    GtkFileChooserNative* native =
        gtk_file_chooser_native_new(dialog.title.c_str(), window_ ? GTK_WINDOW(window_) : nullptr,
                                    actions[static_cast<std::size_t>(dialog.kind)], nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
    gtk_file_chooser_set_select_multiple(chooser, dialog.kind == DialogKind::open_files);
    if (dialog.kind == DialogKind::save_file) {
      gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
      if (!dialog.default_name.empty()) gtk_file_chooser_set_current_name(chooser, dialog.default_name.c_str());
    }
    if (!dialog.filter_name.empty()) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, dialog.filter_name.c_str());
      // Extensions are expected without a dot: "zip" becomes the pattern "*.zip".
      for (const auto& extension : dialog.extensions) gtk_file_filter_add_pattern(filter, ("*." + extension).c_str());
      gtk_file_chooser_add_filter(chooser, filter);
    }
    // Starting from an empty list makes a cancelled chooser a success with no paths, distinct from
    // the error below.
    FileChoices choice = std::vector<std::filesystem::path>{};
    // Turns a loop of its own until the chooser closes, so queued tasks and page calls are still
    // handled meanwhile.
    if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(native)) == GTK_RESPONSE_ACCEPT) {
      GSList* files = gtk_file_chooser_get_files(chooser);
      // One entry without a local path refuses the whole choice: if the second of three has none,
      // the first path is discarded with it and the third is not looked at.
      for (GSList* item = files; item && choice; item = item->next) {
        GFile* file = G_FILE(item->data);
        if (char* path = g_file_get_path(file)) {
          choice->emplace_back(path);
          g_free(path);
        } else {
          char* uri = g_file_get_uri(file);
          choice = std::unexpected(fmt::format("{} is not a file on this computer", uri ? uri : "the entry"));
          g_free(uri);
        }
      }
      // The list and the reference on each file are ours to release, also when the loop above
      // stopped early.
      g_slist_free_full(files, g_object_unref);
    }
    g_object_unref(native);
    return choice;
  }

  static std::string missing(std::string_view label) {
    return fmt::format("there is no window \"{}\"", label);
  }

  // Runs the GTK call for a known label and turns an unknown one into the refusal, so the short
  // window methods need no test of their own.
  template <class F>
  Result<void> with_window(std::string_view label, F&& f) {
    if (!has_window(label)) return std::unexpected(missing(label));
    f();
    return {};
  }

  Theme current_theme() const {
    gboolean dark = FALSE;
    gchar* name = nullptr;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, "gtk-theme-name",
                 &name, nullptr);
    // Either sign is enough: with the theme "Adwaita-dark" and the preference off, the answer is
    // still dark.
    bool dark_name = name && std::string_view(name).ends_with("-dark");
    g_free(name);
    return dark || dark_name ? Theme::dark : Theme::light;
  }

  void restore_window_state() {
    if (state_file_.empty()) return;
    states_ = load_window_states(state_file_);
    auto found = states_.find(std::string(context_.window.label));
    if (found == states_.end()) return;
    const WindowState& state = found->second;
    auto* window = GTK_WINDOW(window_);
    // The screens are listed afresh because they may differ from those present when the state was
    // saved.
    std::vector<ScreenRect> monitors;
    if (GdkDisplay* display = gdk_display_get_default()) {
      for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkRectangle area{};
        gdk_monitor_get_geometry(gdk_display_get_monitor(display, i), &area);
        monitors.push_back({area.x, area.y, area.width, area.height});
      }
    }
    const Placement placement =
        restored_placement(state, context_.window.min_width, context_.window.min_height, monitors);
    // Size and place go before maximizing, so that they are what the window can return to
    // afterwards. Without a position the window manager does the placing.
    gtk_window_resize(window, placement.width, placement.height);
    if (placement.position) gtk_window_move(window, placement.position->first, placement.position->second);
    if (state.maximized) gtk_window_maximize(window);
    if (state.fullscreen) gtk_window_fullscreen(window);
  }

  void save_window_state() {
    if (state_file_.empty() || !window_) return;
    auto* window = GTK_WINDOW(window_);
    WindowState state;
    int width = 0, height = 0, x = 0, y = 0;
    gtk_window_get_size(window, &width, &height);
    gtk_window_get_position(window, &x, &y);
    // A negative size would wrap in the unsigned field, -1 becoming 4294967295, so it is raised to
    // 0 first.
    state.width = static_cast<std::uint32_t>(std::max(width, 0));
    state.height = static_cast<std::uint32_t>(std::max(height, 0));
    state.x = state.prev_x = x;
    state.y = state.prev_y = y;
    state.maximized = maximized_;
    state.fullscreen = fullscreen_;
    state.visible = gtk_widget_get_visible(window_);
    state.decorated = gtk_window_get_decorated(window);
    // Only this window's entry is replaced; the others read at the start are handed back for
    // saving as they were.
    states_[std::string(context_.window.label)] = state;
    save_window_states(state_file_, states_);
  }

  static void serve_page(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    std::string path = webkit_uri_scheme_request_get_path(request);
    // The bare root address means the start page; another path is looked up as it stands.
    if (path.empty() || path == "/") path = "/index.html";
    auto bytes = shell->context_.assets.get(path);
    if (!bytes) {
      GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "%s was not found", path.c_str());
      webkit_uri_scheme_request_finish_error(request, error);
      g_error_free(error);
      return;
    }
    // The bytes move to a heap string that the GBytes frees with its last reference, because
    // WebKit may go on reading the stream after this function has returned.
    auto* data = new std::string(std::move(*bytes));
    GBytes* body = g_bytes_new_with_free_func(
        data->data(), data->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, data);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(body)),
                                     std::string(mime_type(path)).c_str());
    g_object_unref(stream);
    g_bytes_unref(body);
  }

  // One thread per request reads the answer, so the main thread never waits
  // on the server; the answer is handed to WebKit back on the main thread.
  static void serve_scheme(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    scheme::Request asked;
    if (const char* path = webkit_uri_scheme_request_get_path(request)) asked.path = path;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
      SoupMessageHeadersIter iter;
      soup_message_headers_iter_init(&iter, headers);
      const char* name = nullptr;
      const char* value = nullptr;
      while (soup_message_headers_iter_next(&iter, &name, &value)) asked.headers.emplace_back(name, value);
    }
    std::shared_ptr<scheme::Source> source;
    {
      // Copied under the lock and used outside it, so a slow read does not hold up
      // set_scheme_source.
      std::lock_guard guard(shell->scheme_lock_);
      source = shell->scheme_source_;
    }
    // WebKit's own reference may end when this handler returns, while the answer comes later. This
    // one is released after the answer is handed over or, if the pool refuses the task, at the
    // end.
    g_object_ref(request);
    const bool queued =
        tasks::submit([request, source = std::move(source), asked = std::move(asked)](std::stop_token) {
          std::shared_ptr<scheme::Answer> answer;
          // A throw becomes a 500 answer with the fault's sentence as its body, so the page's
          // request is finished and not left waiting.
          try {
            answer = std::make_shared<scheme::Answer>(scheme::serve_scheme_request(source.get(), asked));
          } catch (...) {
            answer = std::make_shared<scheme::Answer>(
                scheme::Answer{500, {}, tasks::fault_sentence(tasks::current_fault_text())});
          }
          invoke_on_main([request, answer] {
            finish_scheme_request(request, std::move(*answer));
            g_object_unref(request);
          });
        });
    if (!queued) {
      // The app is ending: the page gets no answer but the request is freed.
      g_object_unref(request);
    }
  }

  static void finish_scheme_request(WebKitURISchemeRequest* request, scheme::Answer answer) {
    // Each piece of the body goes to WebKit as it is, holding a share of
    // what owns it (a range read points into the block cache).
    GInputStream* stream = g_memory_input_stream_new();
    for (const auto& piece : answer.body.pieces()) {
      // The heap copy of the owner keeps the piece's memory alive until the GBytes is freed, which
      // can be long after `answer` is gone.
      auto* owner = new std::shared_ptr<const void>(piece.owner);
      GBytes* bytes = g_bytes_new_with_free_func(
          piece.bytes.data(), piece.bytes.size(),
          [](gpointer p) { delete static_cast<std::shared_ptr<const void>*>(p); }, owner);
      g_memory_input_stream_add_bytes(G_MEMORY_INPUT_STREAM(stream), bytes);
      g_bytes_unref(bytes);
    }
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(answer.body.size()));
    webkit_uri_scheme_response_set_status(response, answer.status, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
      // The content type is set on the response itself and also kept among the headers.
      if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0)
        webkit_uri_scheme_response_set_content_type(response, value.c_str());
      soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  }

  // Turns one script message into a Call and offers it to the command hook. A message without a
  // whole-number id or a command name is dropped in silence, since an answer can be addressed only
  // by the id.
  static void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    // Calls count only from the application's own page.
    if (!is_own_page(webkit_web_view_get_uri(shell->view_))) return;
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value)) return;
    gchar* text = jsc_value_to_string(value);
    // Text that does not read as JSON becomes null and fails the object test below.
    Json message = plovern_core::json::read_value(text).value_or(Json());
    g_free(text);
    if (!message.is_object() || !message.contains("id") || !message["id"].is_number_integer() ||
        !message.contains("command") || !message["command"].is_string())
      return;
    std::int64_t id = message["id"].get<std::int64_t>();
    Call call;
    call.command = message["command"].get<std::string>();
    call.args = message.contains("args") ? message["args"] : Json::object();
    // A file's bytes travel base64-encoded beside the headers that say what
    // they are; a body that does not decode is no body.
    if (message.contains("body") && message["body"].is_string())
      call.body = platform::decode_base64(message["body"].get<std::string>());
    if (message.contains("headers") && message["headers"].is_object())
      for (const auto& [name, value] : message["headers"].items()) {
        if (!value.is_string()) continue;
        std::string lower = name;
        // Names are lowered so that a command can look for one spelling: "X-Name" arrives as
        // "x-name". Of two names that differ only in case, the one read later wins.
        for (char& c : lower) c = g_ascii_tolower(c);
        call.headers[std::move(lower)] = value.get<std::string>();
      }
    call.window = std::string(shell->context_.window.label);
    // Holds because of the address test at the top, which this call has passed.
    call.local = true;
    // May be called later and from another thread, since the script is handed to the GTK thread;
    // the shell must still exist then. An error travels as a JSON string after false: a refusal of
    // id 7 becomes answer(7, false, "...").
    call.respond = [shell, id](Result<Json> answer) {
      Json value = answer ? *answer : Json(answer.error());
      std::string script =
          fmt::format("window.__plovern && window.__plovern.answer({}, {}, {});", id,
                      answer ? "true" : "false", value.dump(-1, ' ', false, Json::error_handler_t::replace));
      invoke_on_main([shell, script] { shell->run_script(script); });
    };
    // Without a hook, or when the hook declines the call, the page still gets an answer that names
    // the command.
    bool taken = shell->hooks_.on_command && shell->hooks_.on_command(call);
    if (!taken) call.respond(std::unexpected(fmt::format("command {} not found", call.command)));
  }

  // TRUE tells WebKit that the decision was made here; FALSE leaves it to WebKit's default
  // handling.
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    auto* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // A request for a new window is another decision type, so even the application's own address
    // is not let through there.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(uri)) return FALSE;
    // Another origin never loads in the window; web and mail links go to the
    // system's opener instead.
    webkit_policy_decision_ignore(decision);
    // Without a user gesture, as when a script navigates by itself, nothing is opened outside
    // either.
    if (uri && webkit_navigation_action_is_user_gesture(action)) open_outside(uri);
    return TRUE;
  }

  // TRUE stops GTK's default handler, which would destroy the window and the view in it. What
  // follows from the request is up to the hook.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->hooks_.on_window_event)
      shell->hooks_.on_window_event(shell->context_.window.label, {WindowEvent::Kind::close_requested});
    return TRUE;  // closing only ever hides
  }

  // Keeps the latest flags for save_window_state. FALSE lets GTK go on handling the event.
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    shell->maximized_ = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    shell->fullscreen_ = event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN;
    return FALSE;
  }

  // Connected to both settings that current_theme reads, so the hook gets the combined result and
  // not just the setting that changed.
  static void on_theme(GObject*, GParamSpec*, gpointer self) {
    auto* shell = static_cast<GtkShell*>(self);
    if (shell->hooks_.on_window_event)
      shell->hooks_.on_window_event(shell->context_.window.label,
                                    {WindowEvent::Kind::theme_changed, shell->current_theme()});
  }

  const AppContext& context_;
  std::filesystem::path state_file_;
  WindowStates states_;
  WebKitWebContext* own_context_ = nullptr;
  // The view is a child of the window and is destroyed with it.
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<SniTray> tray_;
  std::string tray_id_;
  // Empty until run() is called, which is why the handlers test a hook before using it.
  RunHooks hooks_;
  // Guards scheme_source_, which the scheme's requests read on the main
  // thread while set-up may still be setting it.
  std::mutex scheme_lock_;
  // Guards ending_: once the exit is asked, post_unless_ending takes nothing.
  std::mutex ending_lock_;
  bool ending_ = false;
  std::shared_ptr<scheme::Source> scheme_source_;
  gboolean system_prefers_dark_ = FALSE;
  bool maximized_ = false, fullscreen_ = false;
  bool ready_ = false, loop_running_ = false;
  // Set and read on the GTK thread, so unlike ending_ it needs no lock. Empty means that no exit
  // task has run yet.
  std::optional<int> exit_code_;
};

}  // namespace

// Gives null when GTK cannot start, for instance without a display. The calling thread becomes the
// GTK thread, so run() has to be called on it too.
std::unique_ptr<Shell> make_gtk_shell(const AppContext& context, std::filesystem::path window_state_file) {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  gtk_thread = std::this_thread::get_id();
  auto shell = std::make_unique<GtkShell>(context, std::move(window_state_file));
  shell->create();
  return shell;
}

// Evaluates the script and later calls `done` once on the GTK thread: with true and the result as
// JSON text, or with false and the error's message. The cast needs a shell that came from
// make_gtk_shell.
void evaluate_in_page(Shell& shell, std::string script, std::function<void(bool, std::string)> done) {
  auto* gtk = dynamic_cast<GtkShell*>(&shell);
  auto* heap = new std::function<void(bool, std::string)>(std::move(done));
  webkit_web_view_evaluate_javascript(
      gtk->view(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        // Takes the callback back from the raw pointer, so it is freed on both ways out.
        std::unique_ptr<std::function<void(bool, std::string)>> callback(
            static_cast<std::function<void(bool, std::string)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (!value) {
          std::string why = error ? error->message : "failed";
          g_clear_error(&error);
          (*callback)(false, why);
          return;
        }
        // A result without a JSON form, such as undefined, gives no text and is reported as
        // "null".
        gchar* json = jsc_value_to_json(value, 0);
        std::string text = json ? json : "null";
        g_free(json);
        g_object_unref(value);
        (*callback)(true, text);
      },
      heap);
}

// Only starts the load: the new page is not there yet when this returns.
void navigate_main_window(Shell& shell, const std::string& uri) {
  webkit_web_view_load_uri(dynamic_cast<GtkShell*>(&shell)->view(), uri.c_str());
}

// Writes the part of the page now visible as a PNG and afterwards tells `done` whether both the
// picture and the file succeeded.
void save_snapshot(Shell& shell, std::string path, std::function<void(bool)> done) {
  struct Job {
    std::string path;
    std::function<void(bool)> done;
  };
  auto* job = new Job{std::move(path), std::move(done)};
  webkit_web_view_get_snapshot(
      dynamic_cast<GtkShell*>(&shell)->view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
      nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Job> job(static_cast<Job*>(data));
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        bool ok = surface && cairo_surface_write_to_png(surface, job->path.c_str()) == CAIRO_STATUS_SUCCESS;
        if (surface) cairo_surface_destroy(surface);
        job->done(ok);
      },
      job);
}

// Returns a copy, because the view owns the text and replaces it on navigation. Empty while the
// view has no address.
std::string main_window_uri(Shell& shell) {
  const char* uri = webkit_web_view_get_uri(dynamic_cast<GtkShell*>(&shell)->view());
  return uri ? uri : "";
}

}  // namespace plovern_lib::shell
