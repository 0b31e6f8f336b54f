/*
 * Carries a release from the manifest to a restarted application. Component does the steps that
 * keep no state: check, download with verification, and install. Updates adds the shared state,
 * the pending bytes, the retry delay and the background thread that drives it all. An install
 * leaves restart arguments behind and asks the application to exit; the exit path then finds them
 * through restart_if_asked and starts the successor.
 */
#include "desktop/updater/updater.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>

#include "desktop/log/log.h"
#include "desktop/result.h"
#include "desktop/tasks/pause.h"
#include "desktop/updater/fetch.h"
#include "desktop/updater/install.h"
#include "json/record.h"
#include "plovern/build_settings.h"

namespace plovern_lib::updates {

namespace json = plovern_core::json;

std::string state_name(const Update& update) {
  // Listed in the order of Update's alternatives; a new state needs its name at the same position.
  static constexpr const char* names[] = {"off", "unknown", "current", "downloading", "ready", "installing"};
  return names[update.index()];
}

std::string describe_update(const UpdateError& error) {
  switch (error.kind) {
    case UpdateError::Kind::off:
      return "this development copy does not update itself";
    case UpdateError::Kind::up_to_date:
      return "Plovern is up to date";
    case UpdateError::Kind::installing:
      return "the update is being installed already";
    case UpdateError::Kind::failed:
      return fmt::format("could not update Plovern: {}", error.text);
  }
  return {};
}

json::Json update_to_json(const Update& update) {
  return json::to_json(update);
}

std::shared_ptr<const json::Json> update_schema() {
  return json::root_schema<Update>();
}

void Updates::log(logs::Level level, std::string_view event, std::string_view message,
                  json::Json context) const {
  if (settings_.log) settings_.log(level, event, message, std::move(context));
}

void Updates::log_update_failure(std::string_view what, std::string_view error) const {
  log(logs::Level::warn, "update-failed", fmt::format("{}: {}", what, error));
}

// ---- the component ----

Component::Component(ComponentSettings settings) : settings_(std::move(settings)) {}

Result<std::optional<Release>> Component::check(std::stop_token stop) const {
  // The own version is read first, so a copy with an unreadable version fails without a request.
  auto current = read_version(settings_.current_version);
  if (!current)
    return std::unexpected(
        fmt::format("this copy's version {:?} is not a version", settings_.current_version));
  auto answer =
      fetch_url(settings_.manifest_url, FetchOptions{max_manifest_bytes, settings_.allow_http, 60}, stop);
  if (!answer)
    return std::unexpected(fmt::format("the update manifest could not be read: {}", answer.error()));
  if (answer->status < 200 || answer->status > 299) {
    return std::unexpected(fmt::format("Update check failed with status: {}", answer->status));
  }
  auto release = read_manifest(answer->body, settings_.platform);
  if (!release) return std::unexpected(std::move(release.error()));
  // Strictly newer: with 2.18.0 running, a manifest offering 2.18.0 or 2.17.0 gives an empty
  // optional, which is success and not an error.
  if (!(*read_version(release->version) > *current)) return std::optional<Release>{};
  return std::optional<Release>{std::move(*release)};
}

Result<std::string> Component::download(const Release& release,
                                                            std::stop_token stop) const {
  // A bad key is found before the transfer, not after a long download.
  auto key = read_public_key(settings_.public_key);
  if (!key) return std::unexpected(std::move(key.error()));
  auto answer =
      fetch_url(release.url, FetchOptions{settings_.max_release_bytes, settings_.allow_http, 600}, stop);
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (answer->status < 200 || answer->status > 299) {
    return std::unexpected(fmt::format("Download request failed with status: {}", answer->status));
  }
  auto comment = verify_minisign(answer->body, release.signature, *key);
  if (!comment) return std::unexpected(std::move(comment.error()));
  // A valid signature shows who signed the bytes, not which release they are. Tying the signed
  // comment to the version refuses an older signed file offered under a newer number.
  if (!comment_names_version(*comment, release.version)) {
    return std::unexpected(
        fmt::format("the release's signature was not made for version {}", release.version));
  }
  // The body is a member of a local, which a plain return would copy, so it is moved out.
  return std::move(answer->body);
}

Result<void> Component::install(std::string_view bytes) const {
  return install_executable(settings_.executable, bytes);
}

// ---- the shared record ----

Updates::Updates(UpdatesSettings settings) : settings_(std::move(settings)) {
  if (settings_.component) component_.emplace(*settings_.component);
}

Updates::~Updates() {
  // Checks and downloads listen to stopping_, while the watcher's pauses listen to its own token,
  // so both are stopped. Without the first, the join could wait for a whole transfer. The join
  // comes before the members the thread uses are destroyed.
  stopping_.request_stop();
  if (watcher_.joinable()) {
    watcher_.request_stop();
    watcher_.join();
  }
}

void Updates::set_quiet_test(std::function<bool()> quiet) {
  tasks::Lock lock(lock_);
  if (!quiet_) quiet_ = std::move(quiet);
}

Update Updates::update_status() const {
  tasks::Lock lock(lock_);
  return state_;
}

std::optional<std::vector<std::string>> Updates::restart_args() const {
  tasks::Lock lock(lock_);
  return restart_args_;
}

std::filesystem::path Updates::executable() const {
  return component_ ? component_->settings().executable : own_executable();
}

void Updates::set_update_state(Update next) {
  // Made before `next` is moved into the state below.
  const json::Json value = update_to_json(next);
  bool same = false;
  {
    tasks::Lock lock(lock_);
    same = static_cast<const Update::variant&>(state_) == static_cast<const Update::variant&>(next);
    state_ = std::move(next);
  }
  // Setting an equal state is silent: when offline, repeated failed checks keep the state at
  // unknown without telling the window each time. Log and notification come after the lock is
  // released, so a listener may call update_status().
  if (same) return;
  log(logs::Level::info, "update", value.value("state", std::string()), value);
  if (settings_.notify) settings_.notify({update_change_kind});
}

std::expected<Update, UpdateError> Updates::check_and_download_update() {
  if (!component_) return Update{states::Off{}};
  // Held through the request and the download. A second caller waits here, then reads the state
  // below and usually returns the first one's Ready instead of downloading again.
  tasks::Lock checking(checking_);
  Update now = update_status();
  if (std::holds_alternative<states::Downloading>(now) || std::holds_alternative<states::Ready>(now) ||
      std::holds_alternative<states::Installing>(now)) {
    return now;
  }
  auto found = component_->check(stopping_.get_token());
  if (!found) {
    log_update_failure("the check", found.error());
    set_update_state(states::Unknown{});
    return std::unexpected(UpdateError::failed(std::move(found.error())));
  }
  if (!*found) {
    set_update_state(states::Current{});
    return Update{states::Current{}};
  }
  Release release = std::move(**found);
  set_update_state(states::Downloading{release.version});
  auto bytes = component_->download(release, stopping_.get_token());
  if (!bytes) {
    log_update_failure("the download", bytes.error());
    set_update_state(states::Unknown{});
    return std::unexpected(UpdateError::failed(std::move(bytes.error())));
  }
  // Copied because the release is moved into pending_ next.
  const std::string version = release.version;
  {
    // The bytes are stored before Ready is announced, so whoever reacts to Ready finds something
    // to install.
    tasks::Lock lock(lock_);
    pending_ = Pending{std::move(release), std::move(*bytes)};
  }
  set_update_state(states::Ready{version});
  return update_status();
}

std::expected<void, UpdateError> Updates::install_update_now() {
  if (!component_) return std::unexpected(UpdateError::off());
  Update now = update_status();
  if (std::holds_alternative<states::Installing>(now)) return std::unexpected(UpdateError::installing());
  // A download under way also leads here: the call waits for it on checking_ and comes back with
  // Ready, so the user's request still installs.
  if (!std::holds_alternative<states::Ready>(now)) {
    auto checked = check_and_download_update();
    if (!checked) return std::unexpected(std::move(checked.error()));
  }
  if (std::holds_alternative<states::Ready>(update_status())) return install_and_restart(false);
  return std::unexpected(UpdateError::up_to_date());
}

std::expected<void, UpdateError> Updates::install_and_restart(bool background) {
  if (!component_) return std::unexpected(UpdateError::off());
  std::optional<Pending> taken;
  {
    tasks::Lock lock(lock_);
    // Swapping under the lock hands the bytes to one caller; a second one finds nothing and gets
    // up_to_date.
    taken.swap(pending_);
  }
  if (!taken) return std::unexpected(UpdateError::up_to_date());
  const std::string version = taken->release.version;
  set_update_state(states::Installing{version});
  auto installed = component_->install(taken->bytes);
  if (!installed) {
    {
      tasks::Lock lock(lock_);
      // Puts the bytes back before Ready is set again, so a retry needs no new download.
      pending_ = std::move(taken);
    }
    set_update_state(states::Ready{version});
    install_failed();
    return std::unexpected(UpdateError::failed(std::move(installed.error())));
  }
  std::vector<std::string> args = settings_.args;
  // A background install restarts without showing a window: {"plovern"} becomes {"plovern",
  // "--hidden"}. The flag is not added twice.
  if (background && std::find(args.begin(), args.end(), "--hidden") == args.end())
    args.emplace_back("--hidden");
  {
    tasks::Lock lock(lock_);
    // Must be set before the exit is requested, since the exit path reads it to decide on a
    // restart.
    if (!restart_args_) restart_args_ = std::move(args);
  }
  const bool asked = settings_.request_exit && settings_.request_exit();
  if (!asked && settings_.exit_now) settings_.exit_now();
  return {};
}

void Updates::install_failed() {
  tasks::Lock lock(lock_);
  // Doubles up to the limit. With the default settings the waits are 1, 2, 4 and so on to 1024
  // minutes, then 1440, since 2048 would pass a day.
  retry_delay_ =
      retry_delay_.count() == 0 ? settings_.first_retry : std::min(retry_delay_ * 2, settings_.longest_retry);
  retry_at_ = settings_.now() + retry_delay_;
}

bool Updates::background_may_install() {
  tasks::Lock lock(lock_);
  // No retry time means no install has failed so far.
  return !retry_at_ || settings_.now() >= *retry_at_;
}

void Updates::install_test() {
  std::function<bool()> quiet;
  {
    tasks::Lock lock(lock_);
    // Copied so that the test runs without the lock held and may call back into this record.
    quiet = quiet_;
  }
  if (!quiet || !component_) return;
  if (!std::holds_alternative<states::Ready>(update_status())) return;
  // An install that keeps failing (an unwritable folder) is not tried every minute.
  if (!background_may_install()) return;
  if (!quiet()) return;
  const MainWindow window = settings_.main_window ? settings_.main_window() : MainWindow{};
  if (!window.exists) {
    (void)install_and_restart(true);
    return;
  }
  // A window in use, or one whose focus cannot be read, puts the install off to a later tick.
  // Otherwise the restart keeps the window as it was: hidden if it was hidden, shown if it was
  // visible or unknown.
  if (!window.focused.has_value() || *window.focused) return;
  (void)install_and_restart(window.visible.has_value() ? !*window.visible : false);
}

void Updates::watch_for_updates(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // An exception leaving a thread's function would end the process, so it is logged and the loop
    // goes on. The same holds for the install test below.
    try {
      (void)check_and_download_update();
    } catch (const std::exception& e) {
      log_update_failure("the check", e.what());
    }
    for (int i = 0; i < settings_.ticks_per_check; ++i) {
      // False means a stop was asked during the pause. With the defaults, 60 pauses of a minute
      // put the next check about an hour after the last.
      if (!tasks::pause_for(settings_.tick, stop)) return;
      try {
        install_test();
      } catch (const std::exception& e) {
        log(logs::Level::error, "update-failed", fmt::format("the install: {}", e.what()));
      }
    }
  }
}

void Updates::start_watching() {
  // A second call changes nothing; assigning a new jthread would stop and join the running one.
  if (watcher_.joinable()) return;
  watcher_ = std::jthread([this](std::stop_token stop) { watch_for_updates(stop); });
}

std::shared_ptr<Updates> start_updates(UpdatesSettings settings) {
  // The thread uses the record through a plain pointer and does not keep it alive; the destructor
  // joins it. Installs wait until set_quiet_test has been called, though checks start at once.
  auto updates = std::make_shared<Updates>(std::move(settings));
  updates->start_watching();
  return updates;
}

std::optional<ComponentSettings> build_component_settings() {
  if (build::dev_build) return std::nullopt;
  return release_component_settings();
}

ComponentSettings release_component_settings() {
  ComponentSettings settings;
  settings.manifest_url = build::update_manifest_url;
  settings.public_key = build::update_public_key;
  settings.current_version = build::version;
  settings.executable = own_executable();
  settings.allow_http = false;
  return settings;
}

bool restart_if_asked(const Updates& updates, const std::function<void()>& release_guard) {
  auto args = updates.restart_args();
  if (!args) return false;
  // The guard goes first, or the successor could find it still held and take this process for a
  // running instance.
  if (release_guard) release_guard();
  auto started = start_successor(updates.executable(), *args);
  if (!started) {
    updates.log(logs::Level::error, "restart-failed",
                fmt::format("Plovern could not start again: {}", started.error()));
  }
  return true;
}

void restart_and_exit_if_asked(const Updates& updates, const std::function<void()>& release_guard) {
  // _Exit runs no destructors or exit handlers, so the updater's thread is not joined. It is
  // reached even when the successor failed to start.
  if (restart_if_asked(updates, release_guard)) std::_Exit(0);
}

}  // namespace plovern_lib::updates
