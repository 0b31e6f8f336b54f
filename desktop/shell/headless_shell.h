#pragma once

// The shell without a display: windows and tray icons are records, events
// to the page are kept, and the event loop runs posted tasks on the thread
// that called `run`. Tests read what happened from it.

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "desktop/result.h"
#include "desktop/shell/shell.h"

namespace plovern_lib::shell {

struct HeadlessWindow {
  std::string title;
  bool visible = false;
  bool minimized = false;
  bool focused = false;
  Theme theme = Theme::light;
};

class HeadlessShell final : public Shell {
 public:
  // The windows that exist from the start, each hidden.
  explicit HeadlessShell(std::vector<std::string> window_labels = {"main"});

  bool has_window(std::string_view label) override;
  Result<void> show(std::string_view label) override;
  Result<void> unminimize(std::string_view label) override;
  Result<void> set_focus(std::string_view label) override;
  Result<void> hide(std::string_view label) override;
  Result<void> set_title(std::string_view label, std::string_view title) override;
  Result<Theme> theme(std::string_view label) override;
  Result<Json> window_command(std::string_view label, std::string_view command,
                                                  const Json& args) override;
  Result<void> add_tray(TraySpec tray_spec) override;
  bool has_tray(std::string_view id) override;
  Result<void> set_tray_icon(std::string_view id, std::string_view png) override;
  void emit(std::string_view event, Json payload) override;
  void set_scheme_source(std::shared_ptr<scheme::Source> source) override;
  void post(std::function<void()> task) override;
  bool post_unless_ending(std::function<void()> task) override;
  // The next scripted choice (nothing, the dialog closed, once the script is
  // used up); the dialog is recorded by its kind, title, default name,
  // filter and extensions: "choose_file Choose your picture Images png jpg",
  // "choose_files …", "choose_folder …", "save_file <title> <name> …".
  FileChoices choose_paths(const FileDialog& dialog) override;
  void script_file_choice(FileChoice choice);
  void script_file_choices(FileChoices choices);
  void exit(int code) override;
  int run(RunHooks hooks) override;

  // For tests.
  std::optional<HeadlessWindow> window(std::string_view label);
  const TraySpec* tray(std::string_view id);
  std::vector<std::pair<std::string, Json>> emitted();
  // The scheme's source last handed over, none before.
  std::shared_ptr<scheme::Source> scheme_source();
  // Every window request in order, "show main", "set_title main Plovern".
  std::vector<std::string> requests();
  void set_window_theme(std::string_view label, Theme theme);
  // Delivers a page's call to the command handler while running; false when
  // the handler did not take it.
  bool call(Call call);
  // Delivers a window event to the handler while running.
  void window_event(std::string_view label, const WindowEvent& event);
  bool running();

 private:
  // Queues `task` for the loop; with `unless_ending`, not once exit was asked.
  bool queue(std::function<void()> task, bool unless_ending);
  Result<void> request(std::string_view what, std::string_view label);
  // Guards the windows, the posted tasks, the hooks, the exit code and
  // running_; held only while one of them is read or changed, and waited on
  // by the run loop through wake_.
  std::mutex lock_;
  std::condition_variable wake_;
  std::map<std::string, HeadlessWindow, std::less<>> windows_;
  std::map<std::string, TraySpec, std::less<>> trays_;
  std::vector<std::pair<std::string, Json>> emitted_;
  std::vector<std::string> requests_;
  std::deque<std::function<void()>> tasks_;
  std::deque<FileChoices> file_choices_;
  std::shared_ptr<scheme::Source> scheme_source_;
  std::optional<int> exit_code_;
  bool running_ = false;
  RunHooks hooks_;
};

}  // namespace plovern_lib::shell
