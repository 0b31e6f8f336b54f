#pragma once

// The webview shell: the window with the page, the tray icon, the page's
// command bridge and the main thread's event loop. Two implementations: GTK 3
// with WebKitGTK, and a headless one for tests and machines without a display.
//
// Every call is made on the main thread, except `post`, `emit`, `exit` and
// `set_scheme_source`, which any thread may call.

#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"
#include "json/json.h"

namespace plovern_lib::scheme {
class Source;
}

namespace plovern_lib::shell {

using plovern_core::json::Json;

enum class Theme { light, dark };

// An event of the tray icon.
struct TrayEvent {
  enum class Kind { click, double_click, enter, move, leave };
  enum class Button { left, right, middle };
  enum class State { up, down };
  Kind kind = Kind::click;
  Button button = Button::left;
  State state = State::up;
};

struct MenuItem {
  std::string id;  // empty for a separator
  std::string text;
  bool separator = false;
};

struct TraySpec {
  std::string id;
  std::string tooltip;
  std::string png;  // the icon's PNG bytes
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
  std::function<void(const TrayEvent&)> on_click;
  std::function<void(const std::string& id)> on_menu;
};

// An event of a window.
struct WindowEvent {
  enum class Kind { close_requested, theme_changed, focused, resized, other };
  Kind kind = Kind::other;
  Theme theme = Theme::light;  // for theme_changed
};

class Shell;

// One command call from a page: its name, JSON arguments, calling window and
// the responder that answers it (a value, or a sentence for a failure).
struct Call {
  std::string command;
  Json args = Json::object();
  std::string window;
  // Whether the calling page is one of the application's own stored pages.
  bool local = false;
  std::function<void(Result<Json>)> respond;
  // The shell whose dialogs the command may show, handed over with the call
  // by whoever passes it to the commands; none where there is no shell.
  Shell* shell = nullptr;
  // A call that sends a file's raw bytes instead of JSON arguments, with
  // headers (names in lower case) that say what the bytes are.
  std::optional<std::string> body;
  std::map<std::string, std::string, std::less<>> headers;
};

// What the shell runs: the set-up step once the loop is ready, one handler
// of all windows' events, the command handler (answers false for a name it
// does not know), and the run-event callback at the loop's exit.
struct RunHooks {
  std::function<Result<void>()> set_up;
  std::function<void(std::string_view window, const WindowEvent&)> on_window_event;
  std::function<bool(Call&)> on_command;
  std::function<void()> on_exit;
};

// A file dialog: one file or several to open, a folder, or a path to save
// to (offered under `default_name`); with one filter when `filter_name` is
// set.
enum class DialogKind { open_file, open_files, folder, save_file };
struct FileDialog {
  DialogKind kind = DialogKind::open_file;
  std::string title;
  std::string filter_name;
  std::vector<std::string> extensions;  // without the dot
  std::string default_name;             // for save_file

  static FileDialog one_file(std::string title, std::string filter_name, std::vector<std::string> extensions) {
    return {DialogKind::open_file, std::move(title), std::move(filter_name), std::move(extensions), {}};
  }
  static FileDialog files(std::string title, std::string filter_name, std::vector<std::string> extensions) {
    return {DialogKind::open_files, std::move(title), std::move(filter_name), std::move(extensions), {}};
  }
  static FileDialog folder(std::string title) { return {DialogKind::folder, std::move(title), {}, {}, {}}; }
  static FileDialog save_file(std::string title, std::string default_name, std::string filter_name,
                              std::vector<std::string> extensions) {
    return {DialogKind::save_file, std::move(title), std::move(filter_name), std::move(extensions),
            std::move(default_name)};
  }
};
// The chosen local path; none when the dialog closed without a file; an error
// (the reason) when the entry chosen is no local file.
using FileChoice = Result<std::optional<std::filesystem::path>>;
// The chosen local paths in the order chosen; empty when the dialog closed
// without a choice; an error (the reason) when an entry is no local file.
using FileChoices = Result<std::vector<std::filesystem::path>>;

class Shell {
 public:
  virtual ~Shell() = default;

  // Window requests. A window that does not exist answers an error.
  virtual bool has_window(std::string_view label) = 0;
  virtual Result<void> show(std::string_view label) = 0;
  virtual Result<void> unminimize(std::string_view label) = 0;
  virtual Result<void> set_focus(std::string_view label) = 0;
  virtual Result<void> hide(std::string_view label) = 0;
  virtual Result<void> set_title(std::string_view label, std::string_view title) = 0;
  virtual Result<Theme> theme(std::string_view label) = 0;
  // The page-facing window commands the capability may grant: "theme",
  // "title", "is_visible", "is_maximized", "is_focused", "inner_size", "set_theme"
  // ({"theme": "light" | "dark" | null}), "toggle_maximize".
  virtual Result<Json> window_command(std::string_view label, std::string_view command,
                                                          const Json& args) = 0;

  // The tray icons, by id.
  virtual Result<void> add_tray(TraySpec tray_spec) = 0;
  virtual bool has_tray(std::string_view id) = 0;
  virtual Result<void> set_tray_icon(std::string_view id, std::string_view png) = 0;

  // An event to every page.
  virtual void emit(std::string_view event, Json payload) = 0;
  // What the window's own scheme `plovern` reads through. Until one is handed
  // over (or after none is), its valid addresses answer that Plovern is still
  // opening; a request already started keeps the source it began with.
  virtual void set_scheme_source(std::shared_ptr<scheme::Source> source) = 0;
  // Runs `task` on the main thread, soon.
  virtual void post(std::function<void()> task) = 0;
  // The same, unless the event loop has been asked to end (`exit`): then
  // `task` is dropped unrun and the answer is false. A task taken runs
  // before the loop ends.
  virtual bool post_unless_ending(std::function<void()> task) = 0;
  // Shows the dialog on the main thread and waits for the choice; called from
  // a task, never from the main thread. One path at most unless the dialog
  // is of kind open_files.
  virtual FileChoices choose_paths(const FileDialog& dialog) = 0;
  // The same for a dialog that gives one path at most.
  FileChoice choose_file(const FileDialog& dialog) {
    auto chosen = choose_paths(dialog);
    if (!chosen) return std::unexpected(std::move(chosen.error()));
    if (chosen->empty()) return std::optional<std::filesystem::path>{};
    return std::optional<std::filesystem::path>(std::move(chosen->front()));
  }
  // Ends the event loop with `code`.
  virtual void exit(int code) = 0;
  // Runs the event loop until `exit`; answers its code.
  virtual int run(RunHooks hooks) = 0;
};

}  // namespace plovern_lib::shell
