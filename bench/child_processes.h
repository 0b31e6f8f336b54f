#pragma once

// The other processes a benchmark starts: an anchor program run to its end,
// and a server in a forked child of its own, so that none of their work
// counts in the measuring process.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace plovern_bench {

// Runs `args` (the first found on PATH) with nothing in between, as a
// shell would, and waits for it. False, with the benchmark's error set,
// when it could not start or did not exit with 0.
inline bool run_to_success(benchmark::State& state, std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
    state.SkipWithError((args[0] + " could not start").c_str());
    return false;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  state.SkipWithError((args[0] + " failed").c_str());
  return false;
}

// A forked child that runs `serve(until)` and then ends; `until` is the
// read end of a pipe whose other end is closed when this goes: its end of
// file tells the child its time is up. Going, this waits for the child.
class ForkedChild {
 public:
  template <class Serve>
  explicit ForkedChild(Serve&& serve) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ < 0) std::abort();
    if (pid_ == 0) {
      ::close(fds[1]);
      serve(fds[0]);
      ::_exit(0);
    }
    ::close(fds[0]);
    stop_ = fds[1];
  }
  ~ForkedChild() {
    ::close(stop_);  // the child's wait ends
    ::waitpid(pid_, nullptr, 0);
  }
  ForkedChild(const ForkedChild&) = delete;
  ForkedChild& operator=(const ForkedChild&) = delete;

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int stop_ = -1;
};

}  // namespace plovern_bench
