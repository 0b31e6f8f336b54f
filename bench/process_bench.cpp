// The whole executable as a user meets it, each a process of its own: a first
// start in an empty HOME to a finished set-up, a second start handing over to
// the first, and the headless application's memory after 10 s of idling.
//
// The executable is the one built beside this program; PLOVERN_COMPARE may
// name more (separated by ":"), measured side by side in the same run.
//
// The end of the set-up is seen from outside through its registrations
// step, which rewrites a Claude Desktop entry that names an older command:
// the HOME holds nothing else.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_folder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path built_executable() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "desktop" / "plovern";
}

struct Home {
  plovern_lib::testing::TestFolder folder;
  fs::path claude = folder.path() / ".config" / "Claude";
  Home() {
    fs::create_directories(claude);
    std::ofstream(claude / "claude_desktop_config.json") << R"({"mcpServers":{"plovern":{"command":"old"}}})";
  }
  std::vector<std::string> environment() const {
    return {"HOME=" + folder.path().string(), "PLOVERN_RUNTIME_DIR=" + (folder.path() / "run").string(),
            "PATH=/usr/bin:/bin"};
  }
};

pid_t spawn(const fs::path& exe, std::vector<std::string> args, const std::vector<std::string>& env) {
  std::vector<std::string> argv_text{exe.string()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  auto env_text = env;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

void end(pid_t pid) {
  if (pid <= 0) return;  // kill(-1) would signal every process of the user
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// Waits (up to 10 s) for the set-up step to rewrite the Claude Desktop entry.
bool wait_for_set_up(int watch, const Home& home) {
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  while (Clock::now() < deadline) {
    pollfd p{watch, POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) (void)::read(watch, buffer, sizeof buffer);
    std::ifstream in(home.claude / "claude_desktop_config.json");
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("\"old\"") == std::string::npos && !text.str().empty()) return true;
  }
  return false;
}

void FirstStart(benchmark::State& state, fs::path exe) {
  for (auto _ : state) {
    state.PauseTiming();
    Home home;
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, home.claude.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    state.ResumeTiming();
    const pid_t pid = spawn(exe, {"--hidden"}, home.environment());
    const bool ready = pid > 0 && wait_for_set_up(watch, home);
    state.PauseTiming();
    ::close(watch);
    end(pid);
    // A skipped run may neither pause nor resume its timer again.
    if (!ready) {
      state.SkipWithError("the set-up did not finish");
      break;
    }
    state.ResumeTiming();
  }
}

void SecondStartHandOver(benchmark::State& state, fs::path exe) {
  Home home;
  int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ::inotify_add_watch(watch, home.claude.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  const pid_t first = spawn(exe, {"--hidden"}, home.environment());
  const bool ready = wait_for_set_up(watch, home);
  ::close(watch);
  if (!ready) state.SkipWithError("the first start did not finish its set-up");
  for (auto _ : state) {
    const pid_t second = spawn(exe, {}, home.environment());
    int status = 0;
    ::waitpid(second, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the hand-over failed");
      break;
    }
  }
  end(first);
}

long status_kib(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(key + ":")) return std::strtol(line.c_str() + key.size() + 1, nullptr, 10);
  return -1;
}

// Resident memory of the headless application after 10 s of idling, in MB.
void IdleResident(benchmark::State& state, fs::path exe) {
  for (auto _ : state) {
    Home home;
    int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    ::inotify_add_watch(watch, home.claude.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    const pid_t pid = spawn(exe, {"--hidden"}, home.environment());
    const bool ready = wait_for_set_up(watch, home);
    ::close(watch);
    if (!ready) {
      end(pid);
      state.SkipWithError("the set-up did not finish");
      break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(10));
    state.counters["VmRSS_MB"] = status_kib(pid, "VmRSS") / 1024.0;
    state.counters["RssAnon_MB"] = status_kib(pid, "RssAnon") / 1024.0;
    state.counters["RssFile_MB"] = status_kib(pid, "RssFile") / 1024.0;
    state.counters["Threads"] = static_cast<double>(status_kib(pid, "Threads"));
    end(pid);
  }
}

int register_all() {
  std::vector<std::pair<std::string, fs::path>> exes{{"built", built_executable()}};
  if (const char* more = std::getenv("PLOVERN_COMPARE")) {
    std::string list = more;
    for (std::size_t at = 0; at <= list.size();) {
      const auto colon = std::min(list.find(':', at), list.size());
      if (colon > at)
        exes.emplace_back(fs::path(list.substr(at, colon - at)).filename().string(),
                          fs::path(list.substr(at, colon - at)));
      at = colon + 1;
    }
  }
  for (const auto& [name, exe] : exes) {
    benchmark::RegisterBenchmark(("FirstStart/" + name).c_str(), FirstStart, exe)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(5)
        ->Repetitions(3);
    benchmark::RegisterBenchmark(("SecondStartHandOver/" + name).c_str(), SecondStartHandOver, exe)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(10)
        ->Repetitions(3);
  }
  for (const auto& [name, exe] : exes)
    benchmark::RegisterBenchmark(("IdleResident10s/" + name).c_str(), IdleResident, exe)
        ->Unit(benchmark::kSecond)
        ->Iterations(1);
  return 0;
}

const int registered = register_all();

}  // namespace
