/*
 * Keeps windows, tray icons, emitted events and scripted dialog answers in memory, so that code
 * written against the shell can run without a display. Calls from several threads meet at one
 * mutex; window calls go through a shared step that logs them and checks the label before a record
 * changes. Posted tasks travel through a queue to the thread inside `run`, which also waits there
 * for the exit code. Handlers and tasks are called with the mutex released, since it is not
 * recursive and they may call back into the shell.
 */
#include "desktop/shell/headless_shell.h"

#include <fmt/format.h>

#include "desktop/result.h"

namespace plovern_lib::shell {

// A label given twice yields one window, since emplace leaves an existing entry alone.
HeadlessShell::HeadlessShell(std::vector<std::string> window_labels) {
  for (auto& label : window_labels) windows_.emplace(std::move(label), HeadlessWindow{});
}

// The caller must already hold lock_. The request is logged before the label is checked, so one
// for an unknown window still appears in `requests`. Success proves that the label exists, which
// is why callers dereference `find` without a check of their own.
Result<void> HeadlessShell::request(std::string_view what, std::string_view label) {
  requests_.push_back(fmt::format("{} {}", what, label));
  if (!windows_.contains(label)) return std::unexpected(fmt::format("there is no window \"{}\"", label));
  return {};
}

bool HeadlessShell::has_window(std::string_view label) {
  std::lock_guard guard(lock_);
  return windows_.contains(label);
}

Result<void> HeadlessShell::show(std::string_view label) {
  std::lock_guard guard(lock_);
  auto done = request("show", label);
  if (done) windows_.find(label)->second.visible = true;
  return done;
}

Result<void> HeadlessShell::unminimize(std::string_view label) {
  std::lock_guard guard(lock_);
  auto done = request("unminimize", label);
  if (done) windows_.find(label)->second.minimized = false;
  return done;
}

// Focus is kept per window: giving it to one leaves the flag of the others as it was.
Result<void> HeadlessShell::set_focus(std::string_view label) {
  std::lock_guard guard(lock_);
  auto done = request("set_focus", label);
  if (done) windows_.find(label)->second.focused = true;
  return done;
}

// Hiding takes the focus away too, while `show` does not give it back.
Result<void> HeadlessShell::hide(std::string_view label) {
  std::lock_guard guard(lock_);
  auto done = request("hide", label);
  if (done) windows_.find(label)->second.visible = windows_.find(label)->second.focused = false;
  return done;
}

// The title is logged as part of the request's name, so it comes before the label: the title
// "Plovern" on "main" gives "set_title Plovern main".
Result<void> HeadlessShell::set_title(std::string_view label, std::string_view title) {
  std::lock_guard guard(lock_);
  auto done = request(fmt::format("set_title {}", title), label);
  if (done) windows_.find(label)->second.title = title;
  return done;
}

Result<Theme> HeadlessShell::theme(std::string_view label) {
  std::lock_guard guard(lock_);
  auto done = request("theme", label);
  if (!done) return std::unexpected(done.error());
  return windows_.find(label)->second.theme;
}

// The log takes the command and label but not the arguments, and an unknown command is logged
// before it fails. With "theme" the entry is the same "theme main" that the `theme` method leaves.
Result<Json> HeadlessShell::window_command(std::string_view label,
                                                               std::string_view command, const Json& args) {
  std::lock_guard guard(lock_);
  auto done = request(command, label);
  if (!done) return std::unexpected(done.error());
  auto& window = windows_.find(label)->second;
  if (command == "theme") return Json(window.theme == Theme::dark ? "dark" : "light");
  if (command == "title") return Json(window.title);
  if (command == "is_visible") return Json(window.visible);
  // The window record holds neither a maximized state nor a size, so these answers are fixed and
  // toggle_maximize changes nothing.
  if (command == "is_maximized") return Json(false);
  if (command == "is_focused") return Json(window.focused);
  if (command == "inner_size") return Json{{"width", 1200}, {"height", 800}};
  if (command == "toggle_maximize") return Json(nullptr);
  if (command == "set_theme") {
    // A missing theme, a null one, or arguments that are no object leave the theme as it is and
    // still succeed. {"theme": "dark"} switches to dark; {"theme": "blue"} or a number is an
    // error.
    const Json* theme = args.is_object() && args.contains("theme") ? &args["theme"] : nullptr;
    if (theme && theme->is_string() && (*theme == "light" || *theme == "dark"))
      window.theme = *theme == "dark" ? Theme::dark : Theme::light;
    else if (theme && !theme->is_null())
      return std::unexpected(std::string("unknown theme"));
    return Json(nullptr);
  }
  return std::unexpected(fmt::format("unknown window command {}", command));
}

// An id already in use has its whole record replaced, menu and callbacks included.
Result<void> HeadlessShell::add_tray(TraySpec tray_spec) {
  std::lock_guard guard(lock_);
  if (tray_spec.id.empty()) return std::unexpected(std::string("a tray icon needs an id"));
  trays_.insert_or_assign(tray_spec.id, std::move(tray_spec));
  return {};
}

bool HeadlessShell::has_tray(std::string_view id) {
  std::lock_guard guard(lock_);
  return trays_.contains(id);
}

// Tray changes are not logged in `requests`; the new bytes are seen through `tray`.
Result<void> HeadlessShell::set_tray_icon(std::string_view id, std::string_view png) {
  std::lock_guard guard(lock_);
  auto tray = trays_.find(id);
  if (tray == trays_.end()) return std::unexpected(fmt::format("there is no tray icon \"{}\"", id));
  tray->second.png = png;
  return {};
}

void HeadlessShell::emit(std::string_view event, Json payload) {
  std::lock_guard guard(lock_);
  emitted_.emplace_back(std::string(event), std::move(payload));
}

void HeadlessShell::set_scheme_source(std::shared_ptr<scheme::Source> source) {
  std::lock_guard guard(lock_);
  scheme_source_ = std::move(source);
}

void HeadlessShell::post(std::function<void()> task) {
  queue(std::move(task), false);
}

bool HeadlessShell::post_unless_ending(std::function<void()> task) {
  return queue(std::move(task), true);
}

// The exit code is checked and the task added under one hold of the lock, so an exit cannot slip
// in between: a task accepted with `unless_ending` is in the queue before the loop can see the
// code. A plain `post` is still queued after an exit, and runs only if the loop has not yet ended.
bool HeadlessShell::queue(std::function<void()> task, bool unless_ending) {
  {
    std::lock_guard guard(lock_);
    // The loop runs what was posted before it looks at the exit code.
    if (unless_ending && exit_code_) return false;
    tasks_.push_back(std::move(task));
  }
  // Notified after the lock is released, so the woken loop need not wait for it.
  wake_.notify_all();
  return true;
}

// The first code stands and later ones are ignored. It is never cleared, so an exit asked before
// `run` ends the loop as soon as the queued tasks are done.
void HeadlessShell::exit(int code) {
  {
    std::lock_guard guard(lock_);
    if (!exit_code_) exit_code_ = code;
  }
  wake_.notify_all();
}

int HeadlessShell::run(RunHooks hooks) {
  {
    std::lock_guard guard(lock_);
    hooks_ = std::move(hooks);
  }
  // Runs before running_ is set, so whoever waits for `running` finds the set-up finished. A
  // failure returns 101 without running queued tasks or on_exit.
  if (hooks_.set_up) {
    if (auto done = hooks_.set_up(); !done) {
      std::fprintf(stderr, "error while running application: %s\n", done.error().c_str());
      return 101;
    }
  }
  {
    std::lock_guard guard(lock_);
    running_ = true;
  }
  int code = 0;
  for (;;) {
    std::unique_lock guard(lock_);
    wake_.wait(guard, [&] { return exit_code_ || !tasks_.empty(); });
    // Tasks come before the exit code: with one task queued and exit(3) asked, the task runs, the
    // next pass finds the queue empty, and 3 is returned. A task that keeps posting others delays
    // the end.
    if (!tasks_.empty()) {
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      // The task may call `post`, `exit` or a window method, each of which takes lock_ and would
      // deadlock if it were still held.
      guard.unlock();
      task();
      continue;
    }
    code = *exit_code_;
    // Cleared under the same hold that found the queue empty; leaving the loop releases the lock
    // before on_exit is called.
    running_ = false;
    break;
  }
  if (hooks_.on_exit) hooks_.on_exit();
  return code;
}

std::optional<HeadlessWindow> HeadlessShell::window(std::string_view label) {
  std::lock_guard guard(lock_);
  auto found = windows_.find(label);
  if (found == windows_.end()) return std::nullopt;
  return found->second;
}

// Points into the map, whose entries stay in place as others are added; adding the same id again
// changes the record behind the pointer.
const TraySpec* HeadlessShell::tray(std::string_view id) {
  std::lock_guard guard(lock_);
  auto found = trays_.find(id);
  return found == trays_.end() ? nullptr : &found->second;
}

std::vector<std::pair<std::string, Json>> HeadlessShell::emitted() {
  std::lock_guard guard(lock_);
  return emitted_;
}

std::shared_ptr<scheme::Source> HeadlessShell::scheme_source() {
  std::lock_guard guard(lock_);
  return scheme_source_;
}

FileChoices HeadlessShell::choose_paths(const FileDialog& dialog) {
  // Indexed by DialogKind, so the order must follow that enum: folder is 2 and gives
  // "choose_folder".
  static constexpr std::string_view kinds[] = {"choose_file", "choose_files", "choose_folder", "save_file"};
  std::string asked = std::string(kinds[static_cast<std::size_t>(dialog.kind)]) + " " + dialog.title;
  // Empty parts are skipped so that they leave no double spaces.
  for (const auto* part : {&dialog.default_name, &dialog.filter_name})
    if (!part->empty()) asked += " " + *part;
  for (const auto& e : dialog.extensions) asked += " " + e;
  std::lock_guard guard(lock_);
  requests_.push_back(std::move(asked));
  if (file_choices_.empty()) return std::vector<std::filesystem::path>{};
  auto choice = std::move(file_choices_.front());
  file_choices_.pop_front();
  return choice;
}

// Turns the single-path form into the list form: an error stays an error, no path becomes an empty
// list, and a path becomes a list of one.
void HeadlessShell::script_file_choice(FileChoice choice) {
  if (!choice) return script_file_choices(std::unexpected(std::move(choice.error())));
  std::vector<std::filesystem::path> paths;
  if (*choice) paths.push_back(std::move(**choice));
  script_file_choices(std::move(paths));
}

// Answers are used first in, first out, one for each `choose_paths`.
void HeadlessShell::script_file_choices(FileChoices choices) {
  std::lock_guard guard(lock_);
  file_choices_.push_back(std::move(choices));
}

std::vector<std::string> HeadlessShell::requests() {
  std::lock_guard guard(lock_);
  return requests_;
}

// Sets the record only: no theme_changed event is sent and nothing is logged. An unknown label is
// ignored.
void HeadlessShell::set_window_theme(std::string_view label, Theme theme) {
  std::lock_guard guard(lock_);
  if (auto found = windows_.find(label); found != windows_.end()) found->second.theme = theme;
}

// Runs the handler on the calling thread, not through the task queue. The hooks are read without
// the lock, so wait for `running` before calling from another thread.
bool HeadlessShell::call(Call call) {
  if (!hooks_.on_command) return false;
  return hooks_.on_command(call);
}

void HeadlessShell::window_event(std::string_view label, const WindowEvent& event) {
  if (hooks_.on_window_event) hooks_.on_window_event(label, event);
}

bool HeadlessShell::running() {
  std::lock_guard guard(lock_);
  return running_;
}

}  // namespace plovern_lib::shell
