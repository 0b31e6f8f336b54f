#pragma once

// A child process with piped standard streams, run in a process group of its
// own so that stopping it also stops whatever it started.
//
//   auto child = platform::ChildProcess::start({"/usr/bin/claude", {"--version"}, "/tmp"});
//   auto written = child->write_input("...\n", deadline, stop);
//   for (;;) { auto next = child->next_line(deadline, stop); ... }
//   auto exited = child->wait_exit(deadline, stop);
//
// Every wait polls the child's standard output and error, its standard input
// while there is input left to write, a descriptor of the child itself (a
// pidfd) and one woken by the stop token, so nothing blocks past a deadline
// or a stop and a child writing much on one stream never stalls on the other.
// Standard error is kept up to `max_error_bytes` and drained past that.
//
// The child inherits only its three standard streams: every other descriptor
// of this process (the instance lock, the MCP socket, databases) is closed in
// it, whether or not it was opened close-on-exec. Its signal mask is empty and
// every signal has its default action, so that this process's ignored SIGPIPE
// does not carry over. Dropping a ChildProcess that still runs kills its
// group and reaps it.
//
// Nothing a child starts may outlive it or us:
// - the child is killed by the kernel when the thread that started it ends
//   (a crash or kill -9 of this process included), so the thread that starts
//   a child must outlive it;
// - this process is a subreaper, so what the child leaves behind comes to us
//   rather than to init: once the child has ended, its group is killed, and
//   so are the processes that came to us from its session or that carry its
//   mark in their environment (one that called setsid), and they are reaped;
// - once the child has ended, its standard output is read only for
//   `output_grace`: a descendant that escaped both and holds the pipe open
//   cannot keep a read waiting.
// One line of standard output is at most `max_line_bytes`, and the whole of
// it for read_output as well; past that the read fails.

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/result.h"

namespace plovern_lib::platform {

// Desktops start a process with a soft limit of 1,024 open descriptors, few
// for many MCP clients at once: the application raises it to the hard limit
// once at start, before any thread of its own, and every child started here
// gets the limit back that this process started with (some programs misbehave
// with a huge one).
void raise_descriptor_limit();
// The soft limit this process started with, once raised; none before.
std::optional<rlim_t> descriptor_limit_at_start();
// The most descriptors this process may hold now (its soft limit); SIZE_MAX
// when it has none.
std::size_t descriptor_limit();
// Gives this process back the limit it started with: for a successor that
// is started by other means just before this process ends.
void restore_descriptor_limit();

struct ProcessRequest {
  std::filesystem::path program;
  // The arguments after the program's own name (which is its path as given).
  std::vector<std::string> args;
  // The folder it starts in; empty keeps ours.
  std::filesystem::path work_folder;
  // Without a piped standard input the child reads /dev/null.
  bool pipe_input = true;
};

// What a wait ended with.
enum class Waited { done, end, deadline, stopped, failed };

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t max_error_bytes = 1u << 20;
  // Far past any one event Claude Code writes (a tool's whole answer, an
  // image read as base64), and still small beside the memory we have.
  static constexpr std::size_t max_line_bytes = 16u << 20;
  static constexpr std::chrono::milliseconds output_grace{2000};
  // The environment variable that marks a child's descendants as its own.
  static constexpr std::string_view tree_variable = "PLOVERN_PROCESS_TREE";

  // The started child, or the system's text for why it could not start.
  static Result<ChildProcess> start(const ProcessRequest& request);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  bool has_input() const { return in_ >= 0; }

  struct Outcome {
    Waited what = Waited::done;
    std::string text;  // the line for `done` from next_line, the system's text for `failed`
  };

  // Writes every byte to standard input, then closes it (`done`). Output that
  // arrives meanwhile is kept for the reads that follow.
  Outcome write_input(std::string_view bytes, Clock::time_point deadline, std::stop_token stop);

  // The next line of standard output without its line feed (and a carriage
  // return before it), up to max_line_bytes long: `done` with the line, `end` once the
  // output has ended (the text after the last line feed is a last line of its
  // own), or `deadline`, `stopped`, `failed` (a longer line among them). A
  // complete line already read
  // wins over a deadline that has passed.
  Outcome next_line(Clock::time_point deadline, std::stop_token stop);

  // Standard output to its end, whole.
  Outcome read_output(Clock::time_point deadline, std::stop_token stop);

  // Waits for the child to exit, reading and dropping the rest of standard
  // output and keeping standard error; once it has exited the rest of its
  // group is killed, and it is reaped. `done` carries nothing; the status is
  // exit_status().
  Outcome wait_exit(Clock::time_point deadline, std::stop_token stop);

  // What the child wrote on standard error so far (its first max_error_bytes).
  const std::string& error_output() const { return error_; }
  // The wait status once reaped (as waitpid gives it).
  std::optional<int> exit_status() const { return reaped_ ? std::optional<int>(status_) : std::nullopt; }

  // Kills the whole group and reaps the child; nothing once it is reaped.
  void kill();

 private:
  ChildProcess() = default;
  enum class Step { progress, deadline, stopped, failed };
  Step step(Clock::time_point deadline, std::string& error);
  // One step; the outcome when the wait ends there.
  std::optional<Outcome> pump(Clock::time_point deadline);
  // Steps until `done()` holds (none) or the wait ends otherwise.
  template <class Done>
  std::optional<Outcome> wait_until(Clock::time_point deadline, Done done);
  bool take_line(std::string& line);
  // Once the child has ended and the grace has passed, its output ends.
  bool output_grace_over();
  // Drops the output kept: a line past max_line_bytes.
  Outcome too_long();
  // The child has ended (not yet reaped): the rest of its tree goes.
  void end_tree();
  ssize_t read_some(int& fd, bool keep_all, std::string& into, std::size_t cap, std::string& error);
  void close_all();

  pid_t pid_ = -1;
  bool exited_ = false;  // the child (not yet reaped) has ended
  Clock::time_point exited_at_{};
  std::string tree_mark_;  // the value of tree_variable in its environment
  bool reaped_ = false;
  int status_ = 0;
  int in_ = -1, out_ = -1, err_ = -1;
  int pidfd_ = -1;
  int stop_fd_ = -1;  // an eventfd, written when a wait's stop token fires
  std::string input_;
  std::size_t input_at_ = 0;
  std::string output_;
  std::size_t output_at_ = 0;   // where the unread output starts
  std::size_t scanned_to_ = 0;  // no line feed between output_at_ and here
  bool drop_output_ = false;
  std::string error_;
};

}  // namespace plovern_lib::platform
