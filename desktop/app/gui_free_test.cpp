// The relays and the headless application map no GUI library: the real
// executable (its path in PLOVERN_EXECUTABLE, set by the CTest entry) is run
// under ptrace and its memory map read as it ends, so even a relay that ends
// at once is seen whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/test_folder.h"

namespace plovern_lib {
namespace {

std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A traced run of the executable; `maps()` is its memory map as it ended.
class TracedRun {
 public:
  TracedRun(const std::filesystem::path& exe, std::vector<std::string> args, std::vector<std::string> env) {
    std::vector<std::string> argv_text{exe.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::promise<pid_t> started;
    auto pid = started.get_future();
    // A tracee answers only the thread that started it: this one, for the run.
    watcher_ = std::thread([this, argv_text, env, &started]() mutable {
      const pid_t child = ::fork();
      if (child == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        std::vector<char*> argv, envp;
        for (auto& a : argv_text) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
      }
      int status = 0;
      ::waitpid(child, &status, 0);  // stopped at the exec
      ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
      ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
      pid_ = child;
      started.set_value(child);
      watch();
    });
    pid.wait();
  }
  ~TracedRun() {
    if (watcher_.joinable()) {
      ::kill(pid_, SIGKILL);
      watcher_.join();
    }
  }
  pid_t pid() const { return pid_; }
  // Waits for the end; answers its exit code.
  int wait() {
    watcher_.join();
    return code_;
  }
  const std::string& maps() const { return maps_; }

 private:
  void watch() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) == pid_) {
      if (WIFEXITED(status) || WIFSIGNALED(status)) {
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return;
      }
      if (!WIFSTOPPED(status)) continue;
      int signal = WSTOPSIG(status);
      if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
        maps_ = read_all("/proc/" + std::to_string(pid_) + "/maps");
        signal = 0;
      } else if (signal == SIGTRAP) {
        signal = 0;
      }
      ::ptrace(PTRACE_CONT, pid_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal)));
    }
  }

  pid_t pid_ = -1;
  std::thread watcher_;
  int code_ = -1;
  std::string maps_;
};

// The libraries of the window, the web view and what they bring.
std::vector<std::string> gui_libraries(const std::string& maps) {
  std::vector<std::string> found;
  std::istringstream lines(maps);
  for (std::string line; std::getline(lines, line);) {
    for (const char* name : {"libgtk", "libgdk", "libwebkit", "libjavascriptcore", "libsoup", "libX11",
                             "libwayland", "libcairo", "libpango", "libatk", "plovern-gtk"})
      if (line.find(name) != std::string::npos) found.push_back(line.substr(line.find('/')));
  }
  return found;
}

class GuiFree : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* exe = std::getenv("PLOVERN_EXECUTABLE");
    if (!exe) GTEST_SKIP() << "PLOVERN_EXECUTABLE names the executable to run";
    exe_ = exe;
  }
  std::vector<std::string> environment(const char* display = nullptr) const {
    std::vector<std::string> env{"HOME=" + home_.path().string(),
                                 "PLOVERN_RUNTIME_DIR=" + (home_.path() / "run").string(),
                                 "PATH=/usr/bin:/bin",
                                 // LeakSanitizer cannot trace a process already traced.
                                 "ASAN_OPTIONS=detect_leaks=0"};
    if (display) env.push_back(std::string("DISPLAY=") + display);
    return env;
  }
  std::filesystem::path data() const { return home_.path() / ".local/share/net.tamrick.plovern"; }
  // Waits until the set-up step has written the move marker.
  bool set_up() const {
    for (int i = 0; i < 1200; ++i) {
      if (std::filesystem::exists(data() / "cloud.json")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::filesystem::path exe_;
  testing::TestFolder home_;
};

TEST_F(GuiFree, TheHeadlessApplicationAndTheRelaysMapNone) {
  TracedRun app(exe_, {"--hidden"}, environment());
  ASSERT_TRUE(set_up());
  for (std::vector<std::string> relay : {std::vector<std::string>{"--mcp"}, {"chrome-extension://abc/"}}) {
    TracedRun run(exe_, relay, environment());
    run.wait();
    ASSERT_NE(run.maps().find("libcurl"), std::string::npos) << relay[0] << ": no map was read";
    EXPECT_EQ(gui_libraries(run.maps()), std::vector<std::string>{}) << relay[0];
  }
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.wait(), 0);
  ASSERT_NE(app.maps().find("libsqlite3"), std::string::npos);
  EXPECT_EQ(gui_libraries(app.maps()), std::vector<std::string>{});
}

// With a display but no module beside the executable: headless, and said so.
TEST_F(GuiFree, WithoutItsModuleTheApplicationRunsHeadless) {
  const auto lone = home_.path() / "bin" / "plovern";
  std::filesystem::create_directories(lone.parent_path());
  std::filesystem::copy_file(exe_, lone);
  TracedRun app(lone, {"--hidden"}, environment(":0"));
  ASSERT_TRUE(set_up());
  // The line is written right after the set-up step.
  std::string log;
  for (int i = 0; i < 200 && log.find("window-module-not-loaded") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    log = read_all(data() / "logs.jsonl");
  }
  EXPECT_NE(log.find(R"("level":"warn","event":"window-module-not-loaded")"), std::string::npos) << log;
  EXPECT_NE(log.find("plovern-gtk.so"), std::string::npos) << log;
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.wait(), 0);
  EXPECT_EQ(gui_libraries(app.maps()), std::vector<std::string>{});
}

}  // namespace
}  // namespace plovern_lib
