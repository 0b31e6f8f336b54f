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

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop/app/config.h"
#include "testing/eventually.h"
#include "testing/test_folder.h"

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
    std::vector<std::string> env{"HOME=" + home_->path().string(),
                                 "PLOVERN_RUNTIME_DIR=" + (home_->path() / "run").string(),
                                 "PATH=/usr/bin:/bin",
                                 // LeakSanitizer cannot trace a process already traced.
                                 "ASAN_OPTIONS=detect_leaks=0"};
    if (display) env.push_back(std::string("DISPLAY=") + display);
    return env;
  }
  std::filesystem::path data() const { return home_->path() / ".local/share/net.tamrick.plovern"; }
  // Waits until the set-up step has written the move marker.
  bool set_up() const {
    for (int i = 0; i < 1200; ++i) {
      if (std::filesystem::exists(data() / "cloud.json")) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::filesystem::path exe_;
  // A new one for each run of a table.
  std::optional<testing::TestFolder> home_{std::in_place};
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

// Where the module's bytes start in the executable's file, if they are in it.
std::optional<std::size_t> module_offset(const std::string& exe, const std::string& module) {
  // Long enough to be the module's alone, not another ELF header.
  const std::string_view head(module.data(), std::min<std::size_t>(module.size(), 65536));
  const auto at =
      std::search(exe.begin(), exe.end(), std::boyer_moore_horspool_searcher(head.begin(), head.end()));
  if (at == exe.end() || exe.compare(at - exe.begin(), module.size(), module) != 0) return std::nullopt;
  return at - exe.begin();
}

// The executable's copy with its window module's bytes passed through
// `spoil`; empty when the module is not found in it.
std::string with_spoiled_module(const std::string& exe, const std::string& module,
                                const std::function<void(char* bytes, std::size_t size)>& spoil) {
  const auto at = module_offset(exe, module);
  if (!at) return {};
  std::string out = exe;
  spoil(out.data() + *at, module.size());
  return out;
}

struct PageCount {
  std::size_t mapped = 0, resident = 0;
};

// How many pages of the bytes [offset, offset + size) of `file` the process
// maps, and how many of them are in its memory (its page map's present bit).
PageCount file_pages(pid_t pid, const std::filesystem::path& file, std::size_t offset, std::size_t size) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto proc = "/proc/" + std::to_string(pid);
  PageCount count;
  const int pagemap = ::open((proc + "/pagemap").c_str(), O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return count;
  std::istringstream lines(read_all(proc + "/maps"));
  for (std::string line; std::getline(lines, line);) {
    if (!line.ends_with(" " + file.string())) continue;
    unsigned long start = 0, end = 0, map_offset = 0;
    char perms[5] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %4s %lx", &start, &end, perms, &map_offset) != 4) continue;
    const auto from = std::max<std::size_t>(offset, map_offset) / page * page;
    const auto to = std::min<std::size_t>(offset + size, map_offset + (end - start));
    for (auto at = from; at < to; at += page) {
      std::uint64_t entry = 0;
      const auto address = start + (at - map_offset);
      ++count.mapped;
      if (::pread(pagemap, &entry, sizeof entry, static_cast<off_t>(address / page * sizeof entry)) ==
              sizeof entry &&
          (entry >> 63) != 0)
        ++count.resident;
    }
  }
  ::close(pagemap);
  return count;
}

// The headless application never reads the module inside the executable: of
// its pages only the few the system brings in around a touched neighbour on
// either side are in memory (read-ahead takes up to 128 KiB, 32 pages, at
// each end), where reading it would bring in most of its 1,700 pages.
TEST_F(GuiFree, TheHeadlessApplicationLeavesTheModuleUnread) {
  const char* module_file = std::getenv("PLOVERN_GTK_MODULE");
  if (!module_file) GTEST_SKIP() << "PLOVERN_GTK_MODULE names the module built into the executable";
  const std::string module = read_all(module_file);
  const auto offset = module_offset(read_all(exe_), module);
  ASSERT_TRUE(offset) << "the module is not inside the executable";
  TracedRun app(exe_, {"--hidden"}, environment());
  ASSERT_TRUE(set_up());
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const auto pages = file_pages(app.pid(), std::filesystem::canonical(exe_), *offset, module.size());
  const auto status = read_all("/proc/" + std::to_string(app.pid()) + "/status");
  const auto rss = status.find("VmRSS:");
  std::cout << "idle headless " << status.substr(rss, status.find('\n', rss) - rss) << "; module "
            << module.size() << " bytes, " << pages.resident << " of its " << pages.mapped
            << " pages in memory\n";
  EXPECT_GE(pages.mapped, module.size() / 4096);
  EXPECT_LE(pages.resident, 64u);
  ::kill(app.pid(), SIGTERM);
  EXPECT_EQ(app.wait(), 0);
}

// With a display but a module that cannot be loaded or is refused: headless,
// and said so.
TEST_F(GuiFree, WithoutAWorkingModuleTheApplicationRunsHeadless) {
  const char* module_file = std::getenv("PLOVERN_GTK_MODULE");
  if (!module_file) GTEST_SKIP() << "PLOVERN_GTK_MODULE names the module built into the executable";
  const std::string exe = read_all(exe_), module = read_all(module_file);
  struct Case {
    const char* name;
    std::function<void(char*, std::size_t)> spoil;
    const char* failure;
    // A module that loads but is refused has mapped what it links.
    bool maps_no_gui;
  };
  const Case cases[] = {
      {"broken", [](char* bytes, std::size_t) { std::memcpy(bytes, "XXXX", 4); }, "invalid ELF header", true},
      {"of another version",
       [](char* bytes, std::size_t size) {
         const std::string_view all(bytes, size);
         for (auto at = all.find(app_version); at != std::string_view::npos;
              at = all.find(app_version, at + 1))
           bytes[at] = 'x';
       },
       "the window's module is of version \\\"x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    home_.emplace();
    const auto copy = home_->path() / "bin" / "plovern";
    std::filesystem::create_directories(copy.parent_path());
    const auto spoiled = with_spoiled_module(exe, module, c.spoil);
    ASSERT_FALSE(spoiled.empty()) << "the module is not inside the executable";
    std::ofstream(copy, std::ios::binary) << spoiled;
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
    TracedRun app(copy, {"--hidden"}, environment(":0"));
    ASSERT_TRUE(set_up());
    // The line is written right after the set-up step.
    std::string log;
    testing::eventually(
        [&] {
          log = read_all(data() / "logs.jsonl");
          return log.find("window-module-not-loaded") != std::string::npos;
        },
        testing::patient_wait, std::chrono::milliseconds(50));
    EXPECT_NE(log.find(R"("level":"warn","event":"window-module-not-loaded")"), std::string::npos) << log;
    EXPECT_NE(log.find(c.failure), std::string::npos) << log;
    EXPECT_NE(log.find(R"("module":"plovern-gtk.so")"), std::string::npos) << log;
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(), 0);
    if (c.maps_no_gui) {
      EXPECT_EQ(gui_libraries(app.maps()), std::vector<std::string>{});
    }
  }
}

}  // namespace
}  // namespace plovern_lib
