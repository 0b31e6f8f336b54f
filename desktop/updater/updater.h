#pragma once

// The updater: one shared `Updates` record that checks the signed manifest,
// downloads a newer release with its signature checked, and installs it when
// the user asks or at the next quiet moment, after which the application
// restarts into it.
//
// The shell builds it with `start_updates`, gives it the quiet test, and at
// exit calls `restart_if_asked` once its single-instance guard can go.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "desktop/log/log.h"
#include "desktop/result.h"
#include "desktop/tasks/thread_safety.h"
#include "desktop/updater/manifest.h"
#include "desktop/updater/minisign.h"
#include "desktop/updater/update.h"
#include "json/json.h"

namespace plovern_lib::updates {

inline constexpr std::uint64_t max_manifest_bytes = 1'048'576;
inline constexpr std::uint64_t max_release_bytes = 268'435'456;

// What the updater component is built with.
struct ComponentSettings {
  std::string manifest_url;
  // The base64 text of the minisign public-key file (a setting of the build).
  std::string public_key;
  std::string current_version;
  std::string platform = std::string(platform_key());
  std::filesystem::path executable;
  bool allow_http = false;
  std::uint64_t max_release_bytes = updates::max_release_bytes;
};

// Finds, fetches, verifies and installs releases.
class Component {
 public:
  explicit Component(ComponentSettings settings);
  // A newer release, none when nothing newer is out, or the failure's text.
  Result<std::optional<Release>> check(std::stop_token stop = {}) const;
  // The release's bytes, only after their signature was checked against the
  // key and its trusted comment names the release's version.
  Result<std::string> download(const Release& release, std::stop_token stop = {}) const;
  // Puts the bytes in place of the executable; the running process goes on.
  Result<void> install(std::string_view bytes) const;
  const ComponentSettings& settings() const { return settings_; }

 private:
  ComponentSettings settings_;
};

// The main window as the install test sees it.
struct MainWindow {
  bool exists = false;
  std::optional<bool> focused;  // none: could not be read
  std::optional<bool> visible;
};

using cloud::ChangeNotifier;
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
// Where the updater's log events go: the process-wide log unless a test says otherwise.
using LogSink = std::function<void(logs::Level, std::string_view event, std::string_view message,
                                   plovern_core::json::Json context)>;

// What the shell gives the updater.
struct UpdatesSettings {
  // None in a development build: it never updates itself.
  std::optional<ComponentSettings> component;
  // The program's arguments as the process got them, its path first.
  std::vector<std::string> args;
  ChangeNotifier notify;
  std::function<MainWindow()> main_window;
  // Asks the event loop to end with code 0; false when that cannot be done.
  std::function<bool()> request_exit;
  // Used when `request_exit` cannot be: ends the process with code 0.
  std::function<void()> exit_now;
  // The background task's rhythm: an install test every `tick`, a check every
  // `ticks_per_check` tests.
  std::chrono::milliseconds tick = std::chrono::minutes(1);
  int ticks_per_check = 60;
  // Background installs that failed wait this long, doubling, up to a day.
  std::chrono::milliseconds first_retry = std::chrono::minutes(1);
  std::chrono::milliseconds longest_retry = std::chrono::hours(24);
  SteadyClock now = [] { return std::chrono::steady_clock::now(); };
  LogSink log = [](logs::Level level, std::string_view event, std::string_view message,
                   plovern_core::json::Json context) {
    logs::log_event(level, event, message, std::move(context));
  };
};

class Updates {
 public:
  explicit Updates(UpdatesSettings settings);
  ~Updates();
  Updates(const Updates&) = delete;
  Updates& operator=(const Updates&) = delete;

  // Stores the quiet test once; a second one is dropped.
  void set_quiet_test(std::function<bool()> quiet);
  Update update_status() const;
  std::expected<Update, UpdateError> check_and_download_update();
  std::expected<void, UpdateError> install_update_now();
  std::expected<void, UpdateError> install_and_restart(bool background);
  // The arguments to restart with, set at most once by an install.
  std::optional<std::vector<std::string>> restart_args() const;

  // One minute's install test of the background task.
  void install_test();
  // The background task: a check at once, then `ticks_per_check` install
  // tests a tick apart, and again, until stopped.
  void watch_for_updates(std::stop_token stop);
  // Starts `watch_for_updates` on a thread of its own, stopped and joined
  // when the record goes.
  void start_watching();

  const std::optional<Component>& component() const { return component_; }
  std::filesystem::path executable() const;
  // "update-failed" at warn: what failed ("the check", "the download"), ": ", the error.
  void log_update_failure(std::string_view what, std::string_view error) const;
  void log(logs::Level level, std::string_view event, std::string_view message,
           plovern_core::json::Json context = plovern_core::json::Json::object()) const;

 private:
  void set_update_state(Update next);
  void install_failed();
  bool background_may_install();

  UpdatesSettings settings_;
  std::optional<Component> component_;
  // Two locks, taken in this order: `checking_`, then `lock_`; never the
  // other way. `checking_` is held by one check and download from start to
  // end (the request included), so a second check waits and sees its
  // outcome; `lock_` only while a field below is copied or set, never across
  // a request, a notification, a log line or the install.
  tasks::Mutex checking_;
  mutable tasks::Mutex lock_;
  Update state_ GUARDED_BY(lock_) = states::Unknown{};
  struct Pending {
    Release release;
    std::string bytes;
  };
  std::optional<Pending> pending_ GUARDED_BY(lock_);
  std::function<bool()> quiet_ GUARDED_BY(lock_);
  std::optional<std::vector<std::string>> restart_args_ GUARDED_BY(lock_);
  // Background installs after a failure wait until `retry_at_`.
  std::chrono::milliseconds retry_delay_ GUARDED_BY(lock_){0};
  std::optional<std::chrono::steady_clock::time_point> retry_at_ GUARDED_BY(lock_);
  // Stops a transfer in flight when the record goes.
  std::stop_source stopping_;
  std::jthread watcher_;
};

// The shared record, its background task started. The component is none in
// a development build.
std::shared_ptr<Updates> start_updates(UpdatesSettings settings);

// The settings of this build: the manifest's address and key from the build,
// the running executable, HTTP allowed only in a development build. None in a
// development build, which does not update itself.
std::optional<ComponentSettings> build_component_settings();
// What a release build runs with, whatever this build is.
ComponentSettings release_component_settings();

// The JSON value of a state: {"state": "ready", "version": "1.2.0"}.
plovern_core::json::Json update_to_json(const Update& update);
// The state's JSON Schema.
std::shared_ptr<const plovern_core::json::Json> update_schema();

// At exit, after the single-instance guard is released by `release_guard`:
// when an install asked for a restart, starts the executable again with the
// restart arguments minus the first. A start that fails is logged as an
// error. Answers whether a restart was asked; the caller then ends the
// process with code 0 either way.
bool restart_if_asked(const Updates& updates, const std::function<void()>& release_guard);

// The exit step's restart: when an install asked for one, `restart_if_asked`
// and then the process ends at once with code 0, without the shell's own
// clean-up. Otherwise it returns and the shell goes on as usual.
void restart_and_exit_if_asked(const Updates& updates, const std::function<void()>& release_guard);

}  // namespace plovern_lib::updates
