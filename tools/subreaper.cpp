// Runs a command as a child subreaper: the command becomes the program of
// this process, which orphans below it then come to instead of to init, so
// that every process the command starts stays among its descendants, even
// one that forked twice, left its session or dropped its environment.
// testing/run_reaped.sh runs itself through it to find what a test run left.
//   plovern_subreaper <command> [arguments...]
//
// It also signals the processes that script listed, and only those: each is
// named by its id and its start time (field 22 of /proc/<pid>/stat) when it
// was listed, and one whose id another process has taken since is left
// alone.
//   plovern_subreaper --signal <number> <pid>:<start time>...

#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The whole of `text` as a number.
template <class Number>
bool parse(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// The start time of the process with this id now, in clock ticks since boot.
std::optional<unsigned long long> start_time(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  // The program's name, in parentheses, may hold anything.
  const auto named = stat.rfind(')');
  if (named == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(named + 1));
  std::string field;
  for (int at = 3; at <= 22; ++at)
    if (!(fields >> field)) return std::nullopt;
  unsigned long long ticks = 0;
  if (!parse(field, ticks)) return std::nullopt;
  return ticks;
}

// Debian's C library declares its pidfd calls without C linkage for C++:
// the system calls themselves, then.
int pidfd_open(pid_t pid) {
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}
bool pidfd_send_signal(int fd, int number) {
  return ::syscall(SYS_pidfd_send_signal, fd, number, nullptr, 0) == 0;
}

// Signals the process if it is still the one listed. The pidfd holds the
// process the id named when it was opened, and the id stays that process's
// until it is reaped: if a null signal still reaches it after its start
// time was read, that start time was its own.
void signal_listed(pid_t pid, unsigned long long started, int number) {
  const int fd = pidfd_open(pid);
  if (fd < 0) return;  // ended and reaped
  const auto now = start_time(pid);
  if (now == started && pidfd_send_signal(fd, 0)) pidfd_send_signal(fd, number);
  ::close(fd);
}

int signal_all(int argc, char** argv) {
  int number = 0;
  if (argc < 3 || !parse(argv[2], number)) {
    std::fprintf(stderr, "usage: plovern_subreaper --signal <number> <pid>:<start time>...\n");
    return 2;
  }
  for (int i = 3; i < argc; ++i) {
    const std::string_view listed(argv[i]);
    const auto colon = listed.find(':');
    pid_t pid = 0;
    unsigned long long started = 0;
    if (colon == std::string_view::npos || !parse(listed.substr(0, colon), pid) ||
        !parse(listed.substr(colon + 1), started)) {
      std::fprintf(stderr, "plovern_subreaper: not a listed process: %s\n", argv[i]);
      return 2;
    }
    signal_listed(pid, started, number);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plovern_subreaper <command> [arguments...]\n");
    return 2;
  }
  if (std::string_view(argv[1]) == "--signal") return signal_all(argc, argv);
  // The mark survives the exec: it belongs to the process, not the program.
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
    std::fprintf(stderr, "plovern_subreaper: orphans can't be kept: %s\n", std::strerror(errno));
    return 1;
  }
  ::execvp(argv[1], argv + 1);
  std::fprintf(stderr, "plovern_subreaper: %s can't be started: %s\n", argv[1], std::strerror(errno));
  return 127;
}
