#include "desktop/platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <utility>

#include "desktop/platform/files.h"

extern char** environ;

namespace plovern_lib::platform {

namespace {

constexpr std::size_t read_chunk = 8192;

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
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

struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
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

}  // namespace

std::expected<ChildProcess, std::string> ChildProcess::start(const ProcessRequest& request) {
  Pipe in, out, err;
  if ((request.pipe_input && !in.open()) || !out.open() || !err.open())
    return std::unexpected(error_text(errno));
  ChildProcess child;
  child.stop_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (child.stop_fd_ < 0) return std::unexpected(error_text(errno));

  SpawnSetup setup;
  int rc = 0;
  if (request.pipe_input)
    rc = posix_spawn_file_actions_adddup2(&setup.actions, in.read, 0);
  else
    rc = posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, out.write, 1);
  if (rc == 0) rc = posix_spawn_file_actions_adddup2(&setup.actions, err.write, 2);
  // Descriptors opened without O_CLOEXEC (by us or a library) stay out too.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
  if (rc == 0 && !request.work_folder.empty())
    rc = posix_spawn_file_actions_addchdir_np(&setup.actions, request.work_folder.c_str());
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attributes, &all);
  if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attributes, &none);
  if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.attributes, 0);
  if (rc == 0)
    rc = posix_spawnattr_setflags(&setup.attributes,
                                  POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  if (rc != 0) return std::unexpected(error_text(rc));

  std::vector<std::string> argv_text;
  argv_text.reserve(request.args.size() + 1);
  argv_text.push_back(request.program.string());
  argv_text.insert(argv_text.end(), request.args.begin(), request.args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid = -1;
  rc = ::posix_spawn(&pid, request.program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (rc != 0) return std::unexpected(error_text(rc));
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
  // The child is not reaped yet, so its pid (the group's id) cannot have
  // been given to another process.
  ::kill(-pid_, SIGKILL);
  while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
  }
  reaped_ = true;
  exited_ = true;
  close_fd(pidfd_);
  close_fd(in_);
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
  if (pid_at >= 0 && fds[pid_at].revents) {
    // What is left of its group only holds its pipes open: stop it while the
    // unreaped child still pins the group's id.
    exited_ = true;
    ::kill(-pid_, SIGKILL);
  }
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
    if (ended && !(ended->what == Waited::deadline && done())) return ended;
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
    if (take_line(line.text)) return line;
    if (out_ < 0) {
      if (output_at_ == output_.size()) return {Waited::end, {}};
      line.text.assign(output_, output_at_);
      output_.clear();
      output_at_ = scanned_to_ = 0;
      return line;
    }
    if (auto ended = pump(deadline)) {
      // A line that came with the deadline still counts.
      if (ended->what == Waited::deadline && take_line(line.text)) return line;
      return std::move(*ended);
    }
  }
}

ChildProcess::Outcome ChildProcess::read_output(Clock::time_point deadline, std::stop_token stop) {
  StopWake wake(std::move(stop), stop_fd_);
  if (auto ended = wait_until(deadline, [this] { return out_ < 0; })) return std::move(*ended);
  Outcome all{Waited::done, output_.substr(output_at_)};
  output_.clear();
  output_at_ = scanned_to_ = 0;
  return all;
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
