#pragma once

// The real executable for the tests that start it (PLOVERN_EXECUTABLE):
// headless, in a home of its own, signed in to org "o1" of the stand-in
// cloud, its MCP socket and guard in the home's runtime folder. Two may share
// one home, as two starts of one user do.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "desktop/platform/local_socket.h"
#include "testing/test_folder.h"
#include "testing/text.h"

extern char** environ;

namespace plovern_lib::testing {

class SignedInHome {
 public:
  SignedInHome() {
    std::filesystem::create_directories(data());
    std::ofstream(data() / "cloud.json") << R"({"stage":"moved","copy":null})";
    std::ofstream(data() / "session.json") << R"({"token":"tok-load","org":"o1"})";
  }
  const std::filesystem::path& path() const { return folder_.path(); }
  std::filesystem::path data() const { return path() / ".local/share/net.tamrick.plovern"; }
  std::filesystem::path runtime() const { return path() / "run"; }
  // The MCP socket: its name comes from the user alone, whatever the folder.
  std::optional<std::filesystem::path> mcp_socket() const {
    const auto own = platform::mcp_socket_path();
    if (!own) return std::nullopt;
    return runtime() / own->filename();
  }

 private:
  TestFolder folder_;
};

class RunningApp {
 public:
  // `more` is added to the environment, after what it replaces is dropped.
  RunningApp(const char* exe, const std::string& cloud, const std::vector<std::string>& more = {},
             std::shared_ptr<const SignedInHome> home = nullptr)
      : home_(home ? std::move(home) : std::make_shared<const SignedInHome>()) {
    static std::atomic<int> started = 0;
    errors_ = home_->path() / ("stderr-" + std::to_string(++started));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string_view kv(*e);
      bool kept = true;
      for (std::string_view drop :
           {"DISPLAY=", "WAYLAND_DISPLAY=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "HOME=", "PLOVERN_"})
        kept = kept && !kv.starts_with(drop);
      for (const auto& given : more) kept = kept && !kv.starts_with(given.substr(0, given.find('=') + 1));
      if (kept) env.emplace_back(kv);
    }
    env.insert(env.end(), more.begin(), more.end());
    env.push_back("HOME=" + home_->path().string());
    env.push_back("PLOVERN_RUNTIME_DIR=" + home_->runtime().string());
    env.push_back("PLOVERN_CLOUD_URL=" + cloud);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = exe, hidden = "--hidden";
    char* argv[] = {program.data(), hidden.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errors_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (::posix_spawn(&pid_, exe, &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~RunningApp() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    // What it said stays in the test's output.
    if (const auto said = errors(); !said.empty()) std::fprintf(stderr, "%s", said.c_str());
  }
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;

  pid_t pid() const { return pid_; }
  const SignedInHome& home() const { return *home_; }
  std::string log() const { return read_text(home_->data() / "logs.jsonl"); }
  // Its standard error so far.
  std::string errors() const { return read_text(errors_); }

  // A client on the MCP socket, once something listens there.
  std::optional<platform::Fd> connect(std::chrono::milliseconds limit = std::chrono::seconds(60)) const {
    const auto socket = home_->mcp_socket();
    if (!socket) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    do {
      if (auto fd = platform::connect_socket(*socket)) return std::move(*fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
  }

  // Its wait status once it has ended, waiting up to `limit`; none while it
  // still runs then.
  std::optional<int> wait_for_end(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  // SIGTERM; how long the process took to end, and its status.
  std::pair<std::chrono::milliseconds, int> terminate() {
    const auto start = std::chrono::steady_clock::now();
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return {std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start),
            status};
  }

 private:
  std::shared_ptr<const SignedInHome> home_;
  std::filesystem::path errors_;
  pid_t pid_ = -1;
};

// Whether the process has the file open: read from outside, so it tells
// even of a process that is stopped.
inline bool holds_open(pid_t pid, const std::filesystem::path& path) {
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code unread;
    if (std::filesystem::read_symlink(fd.path(), unread) == path) return true;
  }
  return false;
}

// The process that listens on the other end of a connected socket.
inline pid_t peer_process(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return -1;
  return cred.pid;
}

}  // namespace plovern_lib::testing
