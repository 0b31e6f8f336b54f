/*
 * Takes an Invocation to a finished child process: spawn_claude settles the program, checks the
 * arguments, starts the child and writes its input, then run_claude reads lines until the output
 * ends, waits for the exit and returns standard error. The write, each read and the final wait
 * give an outcome whose `what` is tested at once, and a failed one leaves through ended(), which
 * turns it into an EngineError. The Watchdog sets the deadline of each read, so a line's events
 * are reported to it before the next wait begins.
 */
#include "desktop/agent/run.h"

#include <fmt/format.h>

#include "desktop/agent/install.h"
#include "desktop/agent/watchdog.h"
#include "desktop/log/log.h"
#include "unicode/unicode.h"

namespace plovern_lib::agent {

namespace {

using platform::ChildProcess;
using platform::Waited;

// An argument the kernel would refuse makes exec fail with a bare "Argument
// list too long"; name it instead (the option before it, when there is one).
std::optional<EngineError> refuse_long_argument(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // size() leaves out the ending NUL that the limit counts, so 131,071 bytes pass and 131,072
    // are refused.
    if (args[i].size() < max_argument_bytes) continue;
    // Only a preceding "--" option lends its name; otherwise the position counts from 1, so a long
    // second argument after "-p" is called "#2".
    const std::string name = i > 0 && args[i - 1].starts_with("--") ? args[i - 1] : fmt::format("#{}", i + 1);
    auto error = EngineError::could_not_start(
        fmt::format("the {} argument is {} bytes long, and one argument may be at most {}", name,
                    args[i].size(), max_argument_bytes - 1));
    logs::warn("engine-argument-too-long", describe_engine_error(error),
               {{"argument", name}, {"bytes", args[i].size()}});
    return error;
  }
  return std::nullopt;
}

// How a wait that did not get what it waited for ends the run.
EngineError ended(const ChildProcess::Outcome& outcome, LimitKind kind, std::chrono::milliseconds limit) {
  // Only a passed deadline uses `kind` and `limit`; the default case passes on the outcome's own
  // text.
  switch (outcome.what) {
    case Waited::deadline:
      return EngineError::timed_out(kind, limit);
    case Waited::stopped:
      return EngineError::could_not_start(std::string(stopped_text));
    default:
      return EngineError::could_not_start(outcome.text);
  }
}

}  // namespace

std::expected<ChildProcess, EngineError> spawn_claude(const Invocation& invocation, const RunLimits& limits,
                                                      std::stop_token stop) {
  const auto program = invocation.program ? invocation.program : find_claude();
  if (!program) return std::unexpected(EngineError::not_installed());
  // Checked before the start, so a refused argument leaves no process to clean up.
  if (auto refused = refuse_long_argument(invocation.args)) return std::unexpected(std::move(*refused));
  auto child = ChildProcess::start({*program, invocation.args, invocation.work_folder});
  if (!child) return std::unexpected(EngineError::could_not_start(child.error()));
  if (!child->has_input())
    return std::unexpected(EngineError::could_not_start("no stdin to write the prompt to"));
  // This deadline counts from the write itself; run_claude takes its own start only once the write
  // is done.
  auto written = child->write_input(invocation.input, ChildProcess::Clock::now() + limits.total, stop);
  if (written.what != Waited::done) return std::unexpected(ended(written, LimitKind::too_long, limits.total));
  return std::move(*child);
}

std::expected<std::string, EngineError> run_claude(const Invocation& invocation, const RunLimits& limits,
                                                   const LineHandler& handler, std::stop_token stop) {
  auto child = spawn_claude(invocation, limits, stop);
  if (!child) return std::unexpected(child.error());
  const auto start = ChildProcess::Clock::now();
  Watchdog watchdog(limits);
  std::size_t output_bytes = 0;
  for (;;) {
    const auto next = watchdog.next_deadline();
    auto line = child->next_line(start + next.offset, stop);
    if (line.what == Waited::end) break;
    if (line.what != Waited::done) return std::unexpected(ended(line, next.kind, next.limit));
    // The added byte stands for the newline, so a flood of empty lines reaches the cap too.
    output_bytes += line.text.size() + 1;
    if (output_bytes > max_output_bytes)
      return std::unexpected(EngineError::could_not_start(
          fmt::format("its output is longer than {} bytes, the most one run may write", max_output_bytes)));
    // Tested before parsing, so the handler only ever receives valid UTF-8.
    if (!plovern_core::unicode::is_valid_utf8(line.text))
      return std::unexpected(EngineError::could_not_start("stream did not contain valid UTF-8"));
    const LineEvents events = parse_stream_line(line.text);
    // The elapsed time uses the same origin as next.offset, and is taken before the handler runs.
    watchdog.saw_events(events, ChildProcess::Clock::now() - start);
    handler(line.text, events);
  }
  // The wait for the exit is bounded too: a child that closed its output
  // and runs on must not hold the run past its total.
  auto exited = child->wait_exit(start + limits.total, stop);
  if (exited.what != Waited::done) return std::unexpected(ended(exited, LimitKind::too_long, limits.total));
  return child->error_output();
}

}  // namespace plovern_lib::agent
