#include "desktop/app/run_events.h"

#include <spawn.h>
#include <sys/wait.h>

#include <csignal>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "desktop/cloud/requests.h"
#include "desktop/platform/files.h"
#include "desktop/platform/paths.h"
#include "unicode/unicode.h"

extern char** environ;

namespace plovern_lib {

std::optional<std::string> read_run_marker(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  if (file.bad()) return std::nullopt;
  std::string all = text.str();
  if (!plovern_core::unicode::is_valid_utf8(all)) return std::nullopt;
  std::string trimmed(plovern_core::unicode::trim(all));
  if (trimmed.empty()) return std::nullopt;
  return trimmed;
}

void finish_interrupted_run(const std::shared_ptr<MonitorHandle>& monitor, std::stop_token stop) {
  // A run in progress holds the lock; only probe it.
  if (monitor->run_lock.try_lock()) {
    monitor->run_lock.unlock();
    return;
  }
  auto id = read_run_marker(monitor->run_marker);
  if (!id) return;
  auto session = cloud::require_org_session(monitor->cloud);
  if (!session) return;
  // Accepted, or already finished (409): the marker has done its work. Any
  // other failure leaves it for the monitor's loop at the next start.
  if (auto finished = cloud::finish_run<Json>(*session, *id, stop)) {
    std::error_code ec;
    std::filesystem::remove(monitor->run_marker, ec);
  }
}

std::optional<std::vector<std::string>> on_exit_event(App& app, std::chrono::milliseconds limit) {
  if (auto monitor = app.managed.try_get<MonitorHandle>()) {
    auto stop = std::make_shared<std::stop_source>();
    auto finished = std::make_shared<std::promise<void>>();
    auto done = finished->get_future();
    std::thread([monitor, stop, finished] {
      try {
        finish_interrupted_run(monitor, stop->get_token());
      } catch (...) {
      }
      finished->set_value();
    }).detach();
    // Past the limit the step is abandoned: its request is stopped and the
    // exit goes on.
    if (done.wait_for(limit) == std::future_status::timeout) stop->request_stop();
  }
  if (auto updates = app.managed.try_get<Updates>()) {
    std::lock_guard guard(updates->lock);
    if (!updates->restart_args.empty()) return updates->restart_args;
  }
  return std::nullopt;
}

std::expected<void, std::string> restart_with(const std::vector<std::string>& args) {
  auto exe = platform::executable_path();
  if (!exe) return std::unexpected(exe.error());
  std::vector<std::string> argv_text{exe->string()};
  argv_text.insert(argv_text.end(), args.size() > 1 ? args.begin() + 1 : args.end(), args.end());
  std::vector<char*> argv;
  for (auto& arg : argv_text) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // The successor starts with default signal handling, SIGPIPE included.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGTERM, SIGINT}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, exe->c_str(), nullptr, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  if (rc != 0) return std::unexpected(platform::error_text(rc));
  return {};
}

}  // namespace plovern_lib
