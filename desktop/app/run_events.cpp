#include "desktop/app/run_events.h"

#include <fstream>
#include <future>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>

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

void finish_interrupted_run(const std::shared_ptr<MonitorHandle>& monitor) {
  // A run in progress holds the lock; only probe it.
  if (monitor->run_lock.try_lock()) {
    monitor->run_lock.unlock();
    return;
  }
  auto id = read_run_marker(monitor->run_marker);
  if (!id) return;
  std::optional<Saved> session;
  {
    std::lock_guard guard(monitor->cloud->session_lock);
    session = monitor->cloud->session;
  }
  if (!session || session->org.empty()) return;
  // Sending the finish belongs to the cloud client; until it is there the
  // marker stays for the monitor's loop to finish the run at the next start.
}

std::optional<std::vector<std::string>> on_exit_event(App& app) {
  if (auto monitor = app.managed.try_get<MonitorHandle>()) {
    auto done = std::async(std::launch::async, [monitor] { finish_interrupted_run(monitor); });
    if (done.wait_for(exit_step_limit) == std::future_status::timeout) {
      // Abandoned: the step must not hold the exit up longer.
      static std::future<void> left_behind;
      left_behind = std::move(done);
    }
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
  pid_t pid = 0;
  int rc = ::posix_spawn(&pid, exe->c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) return std::unexpected(platform::error_text(rc));
  return {};
}

}  // namespace plovern_lib
