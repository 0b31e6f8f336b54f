#include "desktop/platform/process.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include "desktop/platform/files.h"
#include "desktop/result.h"

extern char** environ;

namespace plovern_lib::platform {

namespace {

constexpr std::size_t read_chunk = 8192;

// Set once at start, before threads; read before each fork.
std::atomic<bool> limit_raised{false};
std::atomic<rlim_t> limit_at_start{0};

// The most the kernel allows one process, where the hard limit says none.
rlim_t open_files_ceiling(rlim_t hard) {
  if (hard != RLIM_INFINITY) return hard;
  auto text = read_file("/proc/sys/fs/nr_open", 64);
  if (!text) return hard;
  try {
    return static_cast<rlim_t>(std::stoull(*text));
  } catch (...) {
    return hard;
  }
}

// Our end of a pipe never blocks; the child's end stays blocking.
bool set_nonblocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Writes to a pipe whose reader may be gone: the EPIPE is answered, and the
// SIGPIPE it raises is taken back off this thread before it can end the
// process of a caller that did not ignore it.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_only, old;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  ::sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  ::pthread_sigmask(SIG_BLOCK, &pipe_only, &old);
  ssize_t n = ::write(fd, data, size);
  const int saved = errno;
  if (n < 0 && saved == EPIPE && !was_pending) {
    const timespec none{0, 0};
    while (::sigtimedwait(&pipe_only, nullptr, &none) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return n;
}

struct Pipe {
  int read = -1, write = -1;
  ~Pipe() {
    close_fd(read);
    close_fd(write);
  }
  bool open() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
};

// A stop token's request, seen by poll as the eventfd becoming readable. A
// request of an earlier wait's token is taken off first.
class StopWake {
 public:
  StopWake(std::stop_token stop, int fd)
      : drained_(drain(fd)), callback_(std::move(stop), [fd] {
          const std::uint64_t one = 1;
          [[maybe_unused]] auto n = ::write(fd, &one, sizeof one);
        }) {}

 private:
  static bool drain(int fd) {
    std::uint64_t count = 0;
    return ::read(fd, &count, sizeof count) == sizeof count;
  }
  bool drained_;
  std::stop_callback<std::function<void()>> callback_;
};

// The forked child tells why it could not become the program, and ends.
[[noreturn]] void fail_to_parent(int report, int error) {
  [[maybe_unused]] auto n = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// What the forked child does before it becomes the program; only calls that
// are safe between fork and exec, so nothing that allocates or locks.
[[noreturn]] void become_program(const ProcessRequest& request, const int streams[3], pid_t parent,
                                 int report, const rlimit* descriptors, char* const* argv,
                                 char* const* envp) {
  auto fail = [report](int error) { fail_to_parent(report, error); };
  // Its own session, so its group and what it starts are told from ours.
  if (::setsid() < 0) fail(errno);
  // Killed with the thread that started it, whatever way that ends; if we
  // are gone already, the signal will never come.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail(errno);
  if (::getppid() != parent) ::_exit(127);
  // Each stream first above the three, so no dup2 lands on a source
  // still to be used (our own streams may be closed, so a pipe can be 0).
  int high[3];
  for (int i = 0; i < 3; ++i) {
    int fd = streams[i];
    if (fd < 0) fd = ::open("/dev/null", O_RDONLY);
    if (fd < 0) fail(errno);
    high[i] = ::fcntl(fd, F_DUPFD, 3);
    if (high[i] < 0) fail(errno);
  }
  for (int i = 0; i < 3; ++i)
    if (::dup2(high[i], i) < 0) fail(errno);
  // Descriptors opened without O_CLOEXEC (by us or a library) stay out too;
  // the report pipe closes itself at exec.
  if (report > 3) ::syscall(SYS_close_range, 3u, static_cast<unsigned>(report - 1), 0u);
  ::syscall(SYS_close_range, static_cast<unsigned>(report + 1), ~0u, 0u);
  // Descriptors above the limit stay usable; only new ones are held to it.
  if (descriptors && ::setrlimit(RLIMIT_NOFILE, descriptors) != 0) fail(errno);
  if (!request.work_folder.empty() && ::chdir(request.work_folder.c_str()) != 0) fail(errno);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal = 1; signal < NSIG; ++signal) ::sigaction(signal, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(request.program.c_str(), argv, envp);
  fail_to_parent(report, errno);
}

// Orphans come to this process rather than to init, so that they can be
// found and ended.
void become_subreaper() {
  static std::once_flag once;
  std::call_once(once, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1); });
}

std::string tree_mark() {
  static std::atomic<std::uint64_t> next{0};
  return fmt::format("{}-{}", ::getpid(), ++next);
}

struct Family {
  pid_t parent = 0;
  pid_t session = 0;
};

// The parent and session of a process, from /proc/<pid>/stat.
std::optional<Family> family_of(pid_t pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
  auto stat = read_file(path, 4096);
  if (!stat) return std::nullopt;
  // The name in parentheses may hold anything, ")" and spaces included.
  const auto close = stat->rfind(')');
  if (close == std::string::npos) return std::nullopt;
  char state = 0;
  int parent = 0, group = 0, session = 0;
  if (std::sscanf(stat->c_str() + close + 1, " %c %d %d %d", &state, &parent, &group, &session) != 4)
    return std::nullopt;
  return Family{parent, session};
}

bool carries_mark(pid_t pid, std::string_view entry) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/environ", static_cast<int>(pid));
  auto environment = read_file(path, 4u << 20);
  if (!environment) return false;
  std::string_view rest = *environment;
  while (!rest.empty()) {
    const auto end = rest.find('\0');
    if (rest.substr(0, end) == entry) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Kills and reaps every child of ours that the ended child `leader` left
// behind: those in its session, and those carrying its mark. What they in
// turn leave comes to us as they die, so this goes on until none is left.
void end_orphans_of(pid_t leader, const std::string& mark) {
  const std::string entry = fmt::format("{}={}", ChildProcess::tree_variable, mark);
  const pid_t self = ::getpid();
  for (int round = 0; round < 64; ++round) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      const auto name = it->path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const auto pid = static_cast<pid_t>(std::stol(name));
      if (pid == leader) continue;
      const auto family = family_of(pid);
      if (!family || family->parent != self) continue;
      if (family->session == leader || carries_mark(pid, entry)) found.push_back(pid);
    }
    if (found.empty()) return;
    for (pid_t pid : found) {
      // Its own group too, should it lead one: they are of the same tree.
      if (::getpgid(pid) == pid) ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
    }
    for (pid_t pid : found)
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
  }
}

// The descriptor limit a child starts with: ours as it was at start.
std::optional<rlimit> child_descriptor_limit() {
  const auto at_start = descriptor_limit_at_start();
  rlimit now{};
  if (!at_start || ::getrlimit(RLIMIT_NOFILE, &now) != 0) return std::nullopt;
  now.rlim_cur = std::min(*at_start, now.rlim_max);
  return now;
}

}  // namespace

void raise_descriptor_limit() {
  rlimit limit{};
  if (limit_raised.load() || ::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  limit_at_start.store(limit.rlim_cur);
  limit_raised.store(true);
  const rlim_t was = limit.rlim_cur;
  limit.rlim_cur = open_files_ceiling(limit.rlim_max);
  // Kept as it was when the system refuses: the limit is a reserve, not a need.
  if (limit.rlim_cur > was) ::setrlimit(RLIMIT_NOFILE, &limit);
}

std::optional<rlim_t> descriptor_limit_at_start() {
  if (!limit_raised.load()) return std::nullopt;
  return limit_at_start.load();
}

std::size_t descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  return static_cast<std::size_t>(limit.rlim_cur);
}

void restore_descriptor_limit() {
  if (auto limit = child_descriptor_limit()) ::setrlimit(RLIMIT_NOFILE, &*limit);
}

Result<ChildProcess> ChildProcess::start(const ProcessRequest& request) {
  Pipe in, out, err, report;
  if ((request.pipe_input && !in.open()) || !out.open() || !err.open() || !report.open())
    return std::unexpected(error_text(errno));
  ChildProcess child;
  child.stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (child.stop_fd_ < 0) return std::unexpected(error_text(errno));
  become_subreaper();

  std::vector<std::string> argv_text;
  argv_text.reserve(request.args.size() + 1);
  argv_text.push_back(request.program.string());
  argv_text.insert(argv_text.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Our environment, with the mark its descendants are known by.
  child.tree_mark_ = tree_mark();
  std::string mark = fmt::format("{}={}", tree_variable, child.tree_mark_);
  std::vector<char*> envp;
  const std::string prefix = fmt::format("{}=", tree_variable);
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with(prefix)) envp.push_back(*e);
  envp.push_back(mark.data());
  envp.push_back(nullptr);

  const int streams[3] = {request.pipe_input ? in.read : -1, out.write, err.write};
  const auto descriptors = child_descriptor_limit();
  const pid_t parent = ::getpid();
  // No handler of ours may run in the child before its signals are reset.
  sigset_t all, old;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0)
    become_program(request, streams, parent, report.write, descriptors ? &*descriptors : nullptr, argv.data(),
                   envp.data());
  const int fork_error = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return std::unexpected(error_text(fork_error));
  close_fd(report.write);
  int exec_error = 0;
  ssize_t got = 0;
  while ((got = ::read(report.read, &exec_error, sizeof exec_error)) < 0 && errno == EINTR) {
  }
  if (got > 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return std::unexpected(error_text(exec_error));
  }
  child.pid_ = pid;
  // From here on the destructor kills and reaps the child on every failure.
  // glibc 2.36 declares pidfd_open without C linkage: ask the kernel directly.
  child.pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (child.pidfd_ < 0) return std::unexpected(error_text(errno));
  if (request.pipe_input) {
    child.in_ = std::exchange(in.write, -1);
    if (!set_nonblocking(child.in_)) return std::unexpected(error_text(errno));
  }
  child.out_ = std::exchange(out.read, -1);
  child.err_ = std::exchange(err.read, -1);
  if (!set_nonblocking(child.out_) || !set_nonblocking(child.err_)) return std::unexpected(error_text(errno));
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept {
  *this = std::move(other);
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this == &other) return *this;
  kill();
  close_all();
  pid_ = std::exchange(other.pid_, -1);
  exited_ = other.exited_;
  exited_at_ = other.exited_at_;
  tree_mark_ = std::move(other.tree_mark_);
  reaped_ = std::exchange(other.reaped_, false);
  status_ = other.status_;
  in_ = std::exchange(other.in_, -1);
  out_ = std::exchange(other.out_, -1);
  err_ = std::exchange(other.err_, -1);
  pidfd_ = std::exchange(other.pidfd_, -1);
  stop_fd_ = std::exchange(other.stop_fd_, -1);
  input_ = std::move(other.input_);
  input_at_ = other.input_at_;
  output_ = std::move(other.output_);
  output_at_ = other.output_at_;
  scanned_to_ = other.scanned_to_;
  drop_output_ = other.drop_output_;
  error_ = std::move(other.error_);
  return *this;
}

ChildProcess::~ChildProcess() {
  kill();
  close_all();
}

void ChildProcess::close_all() {
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
  close_fd(pidfd_);
  close_fd(stop_fd_);
}

void ChildProcess::kill() {
  if (pid_ < 0 || reaped_) return;
  // The child is not reaped yet, so its pid (the group's and the session's
  // id) cannot have been given to another process.
  ::kill(-pid_, SIGKILL);
  if (!exited_) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    end_tree();
  }
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exited_ = true;
  close_fd(pidfd_);
  close_fd(in_);
}

void ChildProcess::end_tree() {
  exited_ = true;
  exited_at_ = Clock::now();
  ::kill(-pid_, SIGKILL);
  end_orphans_of(pid_, tree_mark_);
}

bool ChildProcess::output_grace_over() {
  if (!exited_ || out_ < 0 || Clock::now() < exited_at_ + output_grace) return false;
  close_fd(out_);
  return true;
}

ssize_t ChildProcess::read_some(int& fd, bool keep_all, std::string& into, std::size_t cap,
                                std::string& error) {
  std::array<char, read_chunk> buffer;
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  if (n > 0) {
    const auto got = static_cast<std::size_t>(n);
    if (keep_all)
      into.append(buffer.data(), got);
    else if (into.size() < cap)
      into.append(buffer.data(), std::min(got, cap - into.size()));
  } else if (n == 0) {
    close_fd(fd);
  } else if (errno != EAGAIN && errno != EINTR) {
    error = error_text(errno);
  }
  return n;
}

ChildProcess::Step ChildProcess::step(Clock::time_point deadline, std::string& error) {
  std::array<pollfd, 5> fds{};
  std::size_t count = 0;
  auto watch = [&](int fd, short events) {
    if (fd < 0) return -1;
    fds[count] = {fd, events, 0};
    return static_cast<int>(count++);
  };
  const int stop_at = watch(stop_fd_, POLLIN);
  const int out_at = watch(out_, POLLIN);
  const int err_at = watch(err_, POLLIN);
  const int in_at = input_at_ < input_.size() ? watch(in_, POLLOUT) : -1;
  const int pid_at = exited_ ? -1 : watch(pidfd_, POLLIN);

  // Past the deadline, what is ready is still taken, once: a child that
  // never stops writing must not keep the wait from ending.
  if (exited_ && out_ >= 0) deadline = std::min(deadline, exited_at_ + output_grace);
  const auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
  const bool late = left == Clock::duration::zero();
  const auto secs = std::chrono::duration_cast<std::chrono::seconds>(left);
  const timespec wait{
      static_cast<time_t>(secs.count()),
      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - secs).count())};
  const int ready = ::ppoll(fds.data(), count, &wait, nullptr);
  if (ready < 0) {
    if (errno == EINTR) return Step::progress;
    error = error_text(errno);
    return Step::failed;
  }
  if (stop_at >= 0 && fds[stop_at].revents) return Step::stopped;
  if (ready == 0) return late || Clock::now() >= deadline ? Step::deadline : Step::progress;
  if (out_at >= 0 && fds[out_at].revents) read_some(out_, !drop_output_, output_, 0, error);
  if (err_at >= 0 && fds[err_at].revents) read_some(err_, false, error_, max_error_bytes, error);
  if (in_at >= 0 && fds[in_at].revents) {
    const ssize_t n = write_without_sigpipe(in_, input_.data() + input_at_, input_.size() - input_at_);
    if (n >= 0) {
      input_at_ += static_cast<std::size_t>(n);
    } else if (errno != EAGAIN && errno != EINTR) {
      error = error_text(errno);
    }
  }
  // What is left of its tree only holds its pipes open: stop it while the
  // unreaped child still pins the group's and the session's id.
  if (pid_at >= 0 && fds[pid_at].revents) end_tree();
  if (!error.empty()) return Step::failed;
  return late ? Step::deadline : Step::progress;
}

std::optional<ChildProcess::Outcome> ChildProcess::pump(Clock::time_point deadline) {
  std::string error;
  switch (step(deadline, error)) {
    case Step::progress:
      return std::nullopt;
    case Step::deadline:
      return Outcome{Waited::deadline, {}};
    case Step::stopped:
      return Outcome{Waited::stopped, {}};
    case Step::failed:
      break;
  }
  return Outcome{Waited::failed, std::move(error)};
}

template <class Done>
std::optional<ChildProcess::Outcome> ChildProcess::wait_until(Clock::time_point deadline, Done done) {
  while (!done()) {
    auto ended = pump(deadline);
    // What came with the deadline may have been what was waited for.
    if (ended && !(ended->what == Waited::deadline && (output_grace_over() || done()))) return ended;
  }
  return std::nullopt;
}

ChildProcess::Outcome ChildProcess::write_input(std::string_view bytes, Clock::time_point deadline,
                                                std::stop_token stop) {
  if (in_ < 0) return {Waited::failed, error_text(EBADF)};
  StopWake wake(std::move(stop), stop_fd_);
  input_.assign(bytes);
  input_at_ = 0;
  if (auto ended = wait_until(deadline, [this] { return input_at_ == input_.size(); }))
    return std::move(*ended);
  input_.clear();
  close_fd(in_);
  return {Waited::done, {}};
}

bool ChildProcess::take_line(std::string& line) {
  const auto lf = output_.find('\n', scanned_to_);
  if (lf == std::string::npos) {
    scanned_to_ = output_.size();
    return false;
  }
  std::size_t end = lf;
  if (end > output_at_ && output_[end - 1] == '\r') --end;
  line.assign(output_, output_at_, end - output_at_);
  output_at_ = scanned_to_ = lf + 1;
  // Keep the buffer from growing with every line read.
  if (output_at_ >= read_chunk && output_at_ * 2 >= output_.size()) {
    output_.erase(0, output_at_);
    scanned_to_ -= output_at_;
    output_at_ = 0;
  }
  return true;
}

ChildProcess::Outcome ChildProcess::next_line(Clock::time_point deadline, std::stop_token stop) {
  StopWake wake(std::move(stop), stop_fd_);
  for (;;) {
    Outcome line{Waited::done, {}};
    if (take_line(line.text)) return line.text.size() > max_line_bytes ? too_long() : line;
    if (output_.size() - output_at_ > max_line_bytes) return too_long();
    if (out_ < 0) {
      if (output_at_ == output_.size()) return {Waited::end, {}};
      line.text.assign(output_, output_at_);
      output_.clear();
      output_at_ = scanned_to_ = 0;
      return line;
    }
    if (auto ended = pump(deadline)) {
      // A line that came with the deadline still counts.
      if (ended->what == Waited::deadline && take_line(line.text))
        return line.text.size() > max_line_bytes ? too_long() : line;
      if (ended->what == Waited::deadline && output_grace_over()) continue;
      return std::move(*ended);
    }
  }
}

ChildProcess::Outcome ChildProcess::read_output(Clock::time_point deadline, std::stop_token stop) {
  StopWake wake(std::move(stop), stop_fd_);
  if (auto ended = wait_until(deadline, [this] { return out_ < 0 || output_.size() > max_line_bytes; }))
    return std::move(*ended);
  if (output_.size() - output_at_ > max_line_bytes) return too_long();
  Outcome all{Waited::done, output_.substr(output_at_)};
  output_.clear();
  output_at_ = scanned_to_ = 0;
  return all;
}

ChildProcess::Outcome ChildProcess::too_long() {
  output_.clear();
  output_at_ = scanned_to_ = 0;
  return {Waited::failed, fmt::format("a line of its output is longer than {} bytes", max_line_bytes)};
}

ChildProcess::Outcome ChildProcess::wait_exit(Clock::time_point deadline, std::stop_token stop) {
  StopWake wake(std::move(stop), stop_fd_);
  close_fd(in_);
  drop_output_ = true;
  output_.clear();
  output_at_ = scanned_to_ = 0;
  if (auto ended = wait_until(deadline, [this] { return exited_; })) return std::move(*ended);
  // What it wrote before it ended is in the pipe already; a descendant that
  // left the group may hold the pipe open, so read only what is there, at
  // most what a pipe can hold.
  std::string error;
  for (std::size_t chunk = 0; err_ >= 0 && chunk < max_error_bytes / read_chunk; ++chunk)
    if (read_some(err_, false, error_, max_error_bytes, error) <= 0) break;
  close_fd(out_);
  close_fd(err_);
  kill();
  if (!error.empty()) return {Waited::failed, error};
  return {Waited::done, {}};
}

}  // namespace plovern_lib::platform
